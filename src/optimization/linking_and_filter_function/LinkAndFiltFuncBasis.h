#ifndef OLVEX_OPTIMIZATION_LINKING_AND_FILTER_FUNCTION_LINKANDFILTFUNCBASIS_H
#define OLVEX_OPTIMIZATION_LINKING_AND_FILTER_FUNCTION_LINKANDFILTFUNCBASIS_H

namespace Opt {

// A filter kernel: the weights with which the sensitivity filter averages the
// gradients of neighbouring design variables, and the weight that fades the
// filter out towards the design-space boundary.
class LinkAndFiltFuncBasis {
public:
    explicit LinkAndFiltFuncBasis(int id) : ID(id) {}
    virtual ~LinkAndFiltFuncBasis() {}

    // Kernel value at distance d; radius -1 stands for the function's own radius.
    virtual double get_Linking_Value(double distance, double radius) = 0;
    // Weight at distance d from the nearest design-space boundary marker.
    virtual double get_Boundary_Weighting_Value(double distance) = 0;
    virtual double get_Max_Radius() = 0;
    virtual double get_Radius() = 0;
    virtual bool is_Radius_Variable() = 0;
    virtual bool get_Direction_Weighting() = 0;
    virtual bool get_Block_Interaction() = 0;

    int get_ID() const { return ID; }

protected:
    int ID;
};

}  // namespace Opt

#endif
