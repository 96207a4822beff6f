#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADBASIS_H

#include <functional>
#include <utility>

class CompCase;
class LoadCurveBasis;
class GlobalVectorBasis;
class ElementBasis;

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
    // One of the two, with a pressure taken on the reference surface (the
    // undeformed geometry, as a linear analysis builds its loads) rather than
    // on the current one (a follower load), for this assembly only.
    void calc_And_Ass_Your_Load_On_Surface(GlobalVectorBasis& load_vector, bool on_reference_surface,
                                           bool nonlinear);
    // Where the assembly under way takes a pressure (ElementBasis::calc_And_Ass_Load_Pres).
    bool on_Reference_Surface() const { return reference_surface; }
    virtual int get_Load_Type() = 0;

    int get_ID() const { return ID; }
    double get_Activation_Factor() const { return activation_factor; }
    LoadCurveBasis* get_Load_Curve() const { return load_curve; }
    void set_Time(double t) { time = t; }
    double get_Time() const { return time; }
    // The elements the load acts on from the next activation on: those of
    // its elements for which `in_domain` holds (the elements of the domain
    // of the analysis that activates it); every element of the load when
    // none is given. The others are left out of the load lists and of the
    // assembly alike.
    void set_Domain_Filter(std::function<bool(const ElementBasis*)> in_domain) { domain_filter = std::move(in_domain); }
    bool acts_On(const ElementBasis* element) const { return !domain_filter || domain_filter(element); }
    // The load case whose activation the load carries (its factor, its
    // domain, its place in the element lists); null while none does.
    CompCase* get_Active_Case() const { return active_case; }
    void set_Active_Case(CompCase* load_case) { active_case = load_case; }

    // The time at which the load curve is read; the load case writes it.
    double time;

protected:
    int ID;
    double activation_factor;
    LoadCurveBasis* load_curve;

private:
    std::function<bool(const ElementBasis*)> domain_filter;
    bool reference_surface = false;
    CompCase* active_case = nullptr;
};

#endif
