#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADBASIS_H

class LoadCurveBasis;
class GlobalVectorBasis;

// An element load: a load that acts on a set of elements (dead load,
// pressure, snow, temperature field). Activation enters the load into the
// matching load list of each of its elements; each element computes the
// load's element vector itself and asks the load for its values.
//
// Load types (get_Load_Type): 0 snow, 1 dead, 2 pressure, 3 temperature.
class ElementLoadBasis {
public:
    ElementLoadBasis(int id, LoadCurveBasis* load_curve);
    virtual ~ElementLoadBasis();
    ElementLoadBasis(const ElementLoadBasis&) = delete;
    ElementLoadBasis& operator=(const ElementLoadBasis&) = delete;

    // Stores the factor and enters the load into its elements' load lists.
    virtual void activate_Yourself(double factor) = 0;
    // Removes the load from its elements' load lists; the factor stays.
    virtual void deactivate_Yourself() = 0;
    // Adds the element vector of every element of the load into the global
    // vector, through the equation numbers and weights of the elements' nodes.
    virtual void calc_And_Ass_Your_Load(GlobalVectorBasis& load_vector) = 0;
    // The same for a nonlinear analysis: a load that an element carries in
    // its nonlinear strain instead (a temperature load on a solid) is left
    // out for that element.
    virtual void calc_And_Ass_Nonlinear_Load(GlobalVectorBasis& load_vector) { calc_And_Ass_Your_Load(load_vector); }
    virtual int get_Load_Type() = 0;

    int get_ID() const { return ID; }
    double get_Activation_Factor() const { return activation_factor; }
    LoadCurveBasis* get_Load_Curve() const { return load_curve; }
    void set_Time(double t) { time = t; }
    double get_Time() const { return time; }

    // The time at which the load curve is read; the load case writes it.
    double time;

protected:
    int ID;
    double activation_factor;
    LoadCurveBasis* load_curve;
};

#endif
