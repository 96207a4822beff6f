#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALPRES_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALPRES_H

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"

// A pressure on a list of elements: unit direction and magnitude, scaled by
// the load curve at the load's time and by the activation factor.
class ElementLoadGeneralPres : public ElementLoadGeneralDirected {
public:
    // The direction is divided by its length; a zero direction ends the run.
    ElementLoadGeneralPres(int id, LoadCurveBasis* load_curve, const std::vector<ElementBasis*>& elements,
                         const std::vector<double>& direction, double magnitude);

    void activate_Yourself(double factor) override;
    void deactivate_Yourself() override;
    void calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) override;
    int get_Load_Type() override { return 2; }
};

#endif
