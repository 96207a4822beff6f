#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARBASIS_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_OPTDESVARBASIS_H

#include "optimization/OptVector.h"

#include <string>
#include <unordered_map>
#include <vector>

class Domain;
class ElementBasis;
class GlobalVectorBasis;
class NodeLoad;
class OutputBasis;

namespace Opt {

class OptVarBoundBasis;

// A design variable: one scalar unknown of a shape optimization, the amount
// by which a node, a NURBS control point or a node load changes. Problems,
// response functions, bounds and the sensitivity filtering reach every kind
// of variable through this interface.
//
// Categories: 0 position variable (nodes, control points), 1 node-load
// variable, 2 design-space boundary marker. Every constructed variable draws
// a running number from a process-wide counter that starts at 0, so the
// running numbers give the order of construction.
class OptDesVarBasis {
public:
    // Bounds (not owned), category and the BOUNDVAR flag of the input.
    OptDesVarBasis(const std::vector<OptVarBoundBasis*>& bounds, int category, bool boundvar);
    // No bounds and no BOUNDVAR flag (design-space boundary markers).
    explicit OptDesVarBasis(int category);
    virtual ~OptDesVarBasis() {}
    OptDesVarBasis(const OptDesVarBasis&) = delete;
    OptDesVarBasis& operator=(const OptDesVarBasis&) = delete;

    // The positions in a list of variables by the node ID each answers
    // (get_Node_ID), ascending.
    using NodeIndex = std::unordered_map<int, std::vector<size_t>>;
    static NodeIndex index_By_Node(const std::vector<OptDesVarBasis*>& all);

    // ------------------------------------------------ virtual interface
    virtual void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) = 0;
    // The same with the node index of `all` made once for all variables; by
    // default the index is not needed.
    virtual void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all, const NodeIndex&) {
        detect_Neig_Des_Var(all);
    }
    // Moves the design by the amount for a finite difference; undisturb
    // takes that move back.
    virtual void disturb_By(double amount) = 0;
    virtual void undisturb() = 0;
    virtual double comp_Discretization_Sensi_Weight_Fac() = 0;
    // Brings the variable's own geometry up to date after the problem has
    // applied the design updates.
    virtual void update_Design() = 0;
    virtual void apply_Scaled_Design_Update(double scale);
    virtual void set_Design_Update(double value);
    virtual void add_Design_Update(double value);
    // Shrinks the update by the amount: a positive update loses it, any
    // other gains it.
    virtual void reduce_Design_Update(double amount);
    virtual void invert_Design_Update();
    virtual double get_Design_Update();
    virtual std::vector<ElementBasis*> get_Influenced_Elements() = 0;
    // The influenced elements that lie in `domain` (all of them for none): a
    // response over an analysis feels only the elements of its domain.
    std::vector<ElementBasis*> get_Influenced_Elements_In(const Domain* domain);
    // The elements whose mean edge length sets the finite-difference step of
    // the variable's gradients: by default the influenced elements.
    virtual std::vector<ElementBasis*> get_Step_Elements() { return get_Influenced_Elements(); }
    std::vector<ElementBasis*> get_Step_Elements_In(const Domain* domain);
    // The node loads whose forces follow the variable's moves (design loads
    // integrated again over a moved mesh); none for a load that stays.
    virtual std::vector<NodeLoad*> get_Following_Loads() { return {}; }
    // Logs an error and returns a zero vector of size 3.
    virtual Vector get_Position();
    // Warns, sets (0, 0, 0) and returns false.
    virtual bool get_Direction(Vector& direction);
    virtual void get_initial_value(Vector& position);
    // gradient_type: 8 pure gradients, 9 smoothed gradients (output data types).
    virtual void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer,
                                            int step, const std::string& result_name,
                                            const std::string& label) = 0;
    virtual void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                                const std::string& label) = 0;
    virtual void print_Design_Update(OutputBasis* writer, int step, const std::string& result_name,
                                     const std::string& label);
    virtual void write_Restart_Data();
    // The design update as a spatial vector; the base gives (0, 0, 0).
    virtual Vector get_Design_Update_Vec();
    virtual int get_Node_ID();
    virtual void get_Pure_Gradient_Vec(Vector& out, bool& valid);
    virtual void get_Smooth_Gradient_Vec(Vector& out, bool& valid);
    // The direction in which the variable currently moves; the base has none.
    virtual void get_Current_Direction(Vector& direction, bool& valid);

    // Enforces every bound in list order; returns how many of them acted.
    // Afterwards the bound-active flag tells whether the last bound acted.
    int enforce_Bounds();

    // ------------------------------------------------ data access
    int get_Category() const { return category; }
    bool get_Boundvar() const { return boundvar; }
    int get_Input_Tag() const { return input_tag; }
    int get_Running_Number() const { return running_number; }
    int get_Problem_Index() const { return problem_index; }
    void set_Problem_Index(int index) { problem_index = index; }
    bool is_Disturbed() const { return disturbed; }
    double get_Disturbance() const { return disturbance; }
    bool is_Bound_Active() const { return bound_active; }
    const std::vector<OptVarBoundBasis*>& get_Bounds() const { return bounds; }
    const std::vector<OptDesVarBasis*>& get_Neighbours() const { return neighbours; }
    double get_Pure_Gradient() const { return pure_gradient; }
    void set_Pure_Gradient(double value) { pure_gradient = value; }
    double get_Smooth_Gradient() const { return smooth_gradient; }
    void set_Smooth_Gradient(double value) { smooth_gradient = value; }
    std::vector<double>& get_Gradient_Values() { return gradient_values; }
    int get_Search_Window_Low() const { return search_window[0]; }
    int get_Search_Window_High() const { return search_window[1]; }
    void set_Search_Window(int low, int high) {
        search_window[0] = low;
        search_window[1] = high;
    }

protected:
    std::vector<OptVarBoundBasis*> bounds;
    int category;
    bool boundvar;
    int input_tag;
    int running_number;
    bool disturbed;
    double disturbance;
    bool bound_active;
    int problem_index;
    std::vector<OptDesVarBasis*> neighbours;
    double pure_gradient;
    std::vector<double> gradient_values;
    double smooth_gradient;
    double design_update;
    int search_window[2];

private:
    static int next_running_number;
};

}  // namespace Opt

#endif
