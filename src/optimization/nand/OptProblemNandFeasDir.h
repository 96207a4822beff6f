#ifndef OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDFEASDIR_H
#define OLVEX_OPTIMIZATION_NAND_OPTPROBLEMNANDFEASDIR_H

#include "optimization/nand/OptProblemNandBasis.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace Opt {

// The method of feasible directions ("FEAS_DIR_NAND") for inequality
// constraints: the direction lowers the objective and, by a margin scaled
// with THETA and each constraint's push-off factor, keeps the active
// constraints from growing. The direction-finding problem is solved in its
// dual form by a small pivoting solver.
class OptProblemNandFeasDir : public OptProblemNandBasis {
public:
    using Matrix = boost::numeric::ublas::matrix<double>;
    using DVector = boost::numeric::ublas::vector<double>;

    OptProblemNandFeasDir(int algorithm_type, int id, OptLineSearchBasis* line_search,
                          std::vector<LinkAndFiltFuncBasis*> filter_functions,
                          std::vector<OptRespFuncBasis*> objectives, std::vector<OptRespFuncBasis*> constraints,
                          std::vector<OptDesVarBasis*> space_bounds, std::vector<OutputBasis*> outputs,
                          std::vector<MeshRegularBasis*> regularizations, std::vector<int> nodes_to_print,
                          Domain* domain, int restart_frequency, int perform_restart,
                          OptProblemConvergence* convergence, double theta, std::string filtering_concept,
                          std::string bound_filtering_concept);
    void perform_1_Opt_Step() override;
    void setup_Block_Data4Restart(std::string& text) override;

    // Turns the filtered objective gradient held in the search direction into
    // the feasible direction, in place. An unsolved direction-finding system
    // clears the ok flag, so the design does not move.
    void compute_Feasible_Direction();
    // Whether the feasible direction is zero: no direction lowers the
    // objective without raising an active constraint.
    bool is_Stationary() const;
    // +1 where active constraint i grows along its gradient as computed, -1
    // where against it.
    double growth_Sign(size_t i) const;
    // The direction finder of the linear problem with -1 <= d_j <= 1, solved
    // by the two-phase tableau simplex. No step calls it.
    void compute_Feasible_Direction_1();

    // One-phase pivoting solver of A u = w (A square, s the slack
    // coefficients). On convergence w is overwritten with u and the flag set.
    static void comp_SIMPLEX(const Matrix& A, DVector& w, const DVector& s, bool& converged);
    // Two-phase tableau simplex: maximizes c.x subject to A x <= b, x >= 0.
    static void comp_SIMPLEX(const Matrix& A, const DVector& b, const DVector& c, double p, DVector& x,
                             bool& converged);
    static void prepare_SIMPLEX_Tableau(const Matrix& A, const DVector& b, const DVector& c, double p, Matrix& T,
                                        std::vector<int>& basis);
    [[noreturn]] static void comp_SIMPLEX_Phase_I(const Matrix& A, const DVector& b);
    static void comp_SIMPLEX_Phase_II(const Matrix& A, const DVector& b, Matrix& T, std::vector<int>& basis,
                                      DVector& x, bool& converged);
    static void perform_SIMPLEX_iterations(const Matrix& A, const DVector& b, Matrix& T, std::vector<int>& basis,
                                           int max_passes, bool trial_mode, bool& converged);
    // The row of the pivot column to pivot on, or -1 when no candidate keeps
    // A x <= b.
    static int specify_Pivot_Row(const Matrix& A, const DVector& b, const Matrix& T, std::vector<int>& basis,
                                 int column, const std::vector<double>& ratios, bool trial_mode);
    static bool is_Tableau_Optimal(const Matrix& T);
    static void print_Tableau(const Matrix& T, std::ostream& out);
    static void print_Tableau(const Matrix& T);
    static double comp_Vector_Norm(const std::vector<double>& v);
    void comp_Gradient_Norms(double& objective_norm, std::vector<double>& constraint_norms);

    double get_Theta() const { return theta; }

private:
    double theta;
};

}  // namespace Opt

#endif
