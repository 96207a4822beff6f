#ifndef OLVEX_OPTIMIZATION_DESIGN_VARIABLE_LOAD_OPTDESVARNODELOAD_H
#define OLVEX_OPTIMIZATION_DESIGN_VARIABLE_LOAD_OPTDESVARNODELOAD_H

#include "optimization/design_variable/OptDesVarBasis.h"

class NodeLoad;

namespace Opt {

// A design variable on the magnitudes of one node load (category 1): its
// scalar design update is added to every value of the load by update_Design.
class OptDesVarNodeLoad : public OptDesVarBasis {
public:
    OptDesVarNodeLoad(const std::vector<OptVarBoundBasis*>& bounds, NodeLoad* load, bool boundvar);

    void detect_Neig_Des_Var(const std::vector<OptDesVarBasis*>& all) override;
    // Adds the amount to every value of the load; undisturb subtracts it.
    void disturb_By(double amount) override;
    void undisturb() override;
    double comp_Discretization_Sensi_Weight_Fac() override;
    void update_Design() override;
    void apply_Scaled_Design_Update(double scale) override;
    std::vector<ElementBasis*> get_Influenced_Elements() override;
    // The three outputs write only for a load on exactly one node.
    void print_From_Global_Grad_Vec(GlobalVectorBasis& gradient, int gradient_type, OutputBasis* writer, int step,
                                    const std::string& result_name, const std::string& label) override;
    void print_Yourself(OutputBasis* writer, int step, const std::string& result_name,
                        const std::string& label) override;
    void print_Design_Update(OutputBasis* writer, int step, const std::string& result_name,
                             const std::string& label) override;

    NodeLoad* get_Node_Load() const { return load; }

private:
    // Adds the amount to every value of the load.
    void add_To_Values(double amount);
    // True for a load on one node; otherwise logs `heading` and the skip line.
    bool printable(const char* heading) const;
    void write_Load_Vector(OutputBasis* writer, int step, double factor, int data_type,
                           const std::string& result_name, const std::string& label) const;

    NodeLoad* load;
};

}  // namespace Opt

#endif
