#ifndef OLVEX_OPTIMIZATION_OPTPROBLEMBASIS_H
#define OLVEX_OPTIMIZATION_OPTPROBLEMBASIS_H

#include "control/ProblemBasis.h"
#include "output/TextFileBuffer.h"

#include <boost/numeric/ublas/vector.hpp>

#include <string>
#include <vector>

class Domain;
class MeshRegularBasis;
class OutputBasis;

namespace Opt {

class LinkAndFiltFuncBasis;
class OptDesVarBasis;
class OptLineSearchBasis;
class OptProblemConvergence;
class OptRespFuncBasis;

// The optimization problem: the response functions used as objectives and
// constraints, the design variables they depend on, filter functions, line
// search, convergence record, the domain whose nodes move, the writers and
// the mesh regularizations. It owns the services every algorithm shares:
// the iteration history file, the hand-over of designs and gradients to the
// writers, the bound check, the geometry update and the common restart
// text. Every object it points to belongs to the registry or the reader.
class OptProblemBasis : public ProblemBasis {
public:
    // Algorithm types: 0 steepest descent, 1 conjugate gradients, 2 feasible
    // directions, 3 augmented Lagrangian.
    OptProblemBasis(int algorithm_type, int id, OptLineSearchBasis* line_search,
                    std::vector<LinkAndFiltFuncBasis*> filter_functions, std::vector<OptRespFuncBasis*> objectives,
                    std::vector<OptRespFuncBasis*> constraints, std::vector<OptDesVarBasis*> space_bounds,
                    std::vector<OutputBasis*> outputs, std::vector<MeshRegularBasis*> regularizations,
                    std::vector<int> nodes_to_print, Domain* domain, int restart_frequency, int perform_restart,
                    OptProblemConvergence* convergence);

    void solve_Yourself() override;
    virtual void perform_1_Opt_Step();
    virtual void apply_Scaled_Design_Update(double step);
    virtual void print_All_Gradients(int data_type, std::vector<OutputBasis*> outputs, const std::string& label1,
                                     const std::string& label2);
    virtual void setup_Block_Data4Restart(std::string& text) = 0;

    void perform_Mesh_Regularization();
    // Enforces every variable's bounds; returns the number that acted.
    int check_Variable_Bounds();
    void setup_Basis_Block_Data4Restart(std::string& text);
    void print_Design_Variables(std::vector<OutputBasis*> outputs, const std::string& label1,
                                const std::string& label2);
    void print_Gradient_Vec(int data_type, const std::vector<double>& gradient, std::vector<OutputBasis*> outputs,
                            const std::string& label1, const std::string& label2);
    void init_Design();
    // Moves the nodes by their pending geometry updates (node vector 0).
    void update_Geometry();
    // After a design change: the analyses of the domain whose nodes move,
    // and those of every domain that a response's analysis works on, solve
    // anew at their next request (a response over an analysis of another
    // domain follows the design as well).
    void tell_Analyses_Design_Changed();
    void print_Design(std::vector<OutputBasis*> outputs, const std::string& label1, const std::string& label2);

    // ------------------------------------------------ data access
    int get_Algorithm_Type() const { return algorithm_type; }
    int get_Act_Iter() const { return act_iter; }
    void set_Act_Iter(int iteration) { act_iter = iteration; }
    const std::vector<OptDesVarBasis*>& get_Design_Variables() const { return design_variables; }
    const std::vector<OptDesVarBasis*>& get_Design_Variables_To_Print() const { return desvars_to_print; }
    const std::vector<OptRespFuncBasis*>& get_Objectives() const { return objectives; }
    const std::vector<OptRespFuncBasis*>& get_Constraints() const { return constraints; }
    // The writers that OUTPUT names: they get the mesh and the step results.
    const std::vector<OutputBasis*>& get_Outputs() const { return outputs; }
    const std::vector<LinkAndFiltFuncBasis*>& get_Filter_Functions() const { return filter_functions; }
    const std::vector<OptDesVarBasis*>& get_Space_Bounds() const { return space_bounds; }
    Domain* get_Domain() const { return domain; }
    OptLineSearchBasis* get_Line_Search() const { return line_search; }
    OptProblemConvergence* get_Convergence() const { return convergence; }
    // Where the problem has made more steps than its MAX_STEP allows, the
    // block and the limit ("OPT-CTR 1 has made its MAX_STEP = 3 steps
    // (OPT-CONVERGENCE 1)"); "" otherwise.
    std::string exhausted_Steps() const;
    int get_Restart_Frequency() const { return restart_frequency; }
    bool get_Perform_Restart() const { return perform_restart; }

protected:
    // Rounds out a text with the response function's ID as a floating-point
    // number in default format.
    static std::string id_Text(int id);

    int algorithm_type;
    std::vector<LinkAndFiltFuncBasis*> filter_functions;
    std::vector<OptRespFuncBasis*> objectives;
    std::vector<OptRespFuncBasis*> constraints;
    std::vector<OptRespFuncBasis*> active_constraints;
    std::vector<OptDesVarBasis*> design_variables;
    std::vector<OptDesVarBasis*> space_bounds;
    std::vector<OptDesVarBasis*> desvars_to_print;
    std::vector<OutputBasis*> outputs;
    std::vector<MeshRegularBasis*> regularizations;
    Domain* domain;
    // The domains of the responses' analyses other than `domain`, each once.
    std::vector<Domain*> response_domains;
    int act_iter;
    OptLineSearchBasis* line_search;
    TextFileBuffer history_buffer;
    std::string history_file_name;
    std::string history_header;
    boost::numeric::ublas::vector<double> history_values;
    int restart_frequency;
    bool perform_restart;
    OptProblemConvergence* convergence;
};

}  // namespace Opt

#endif
