#ifndef OLVEX_MATH_SOLVERLINBASIS_H
#define OLVEX_MATH_SOLVERLINBASIS_H

#include "math/solver/SolverBasis.h"

#include <string>
#include <utility>

// Base of the linear equation solvers (registry kind "SolverLin").
class SolverLinBasis : public SolverBasis {
public:
    SolverLinBasis(int id, std::string bandwith_algorithm, double sloan_1, double sloan_2);

    // Writes the solution of matrix * solution = rhs into solution.
    virtual void solve_EQ_System(GlobalVectorBasis* rhs, GlobalVectorBasis* solution,
                                 GlobalMatrixBasis* matrix) = 0;
    // The same for each pair of the two lists, in list order.
    virtual void solve_EQ_System(std::vector<GlobalVectorBasis*> rhs,
                                 std::vector<GlobalVectorBasis*> solutions,
                                 GlobalMatrixBasis* matrix) = 0;

    // The solves made while an IterationSolves lives are the corrections of
    // an iteration (a Newton step of nonlinear statics or dynamics, of form
    // finding): the iteration's own convergence test judges the state they
    // lead to, so a solver judges no correction's digits as a result's.
    // `where` names the iterate ("time step 2, iteration 19 ..."): a solver
    // that cannot solve for it names that iterate; empty where the iterate
    // is the model's own first state, whose singular matrix is the model's.
    class IterationSolves {
    public:
        IterationSolves(SolverLinBasis* solver, std::string where);
        ~IterationSolves();
        IterationSolves(const IterationSolves&) = delete;
        IterationSolves& operator=(const IterationSolves&) = delete;

    private:
        SolverLinBasis* solver;
        bool was_Iterating;
        std::string was_Where;
    };
    bool solves_Iteration_Corrections() const { return iterating; }
    // The `where` of iteration `iteration` of `unit` `number` ("time step
    // 2"; the unit alone where number is 0): "the tangent is that of the iterate of time step 2, iteration 19
    // <detail>, not of the model: it tells nothing of the model's supports.";
    // empty for the first iteration, whose tangent is that of the state the
    // iteration starts from.
    static std::string iterate_Text(const char* unit, int number, int iteration,
                                    const std::string& detail = std::string());
    const std::string& get_Iterate() const override { return iterate; }

private:
    bool iterating = false;
    std::string iterate;
};

#endif
