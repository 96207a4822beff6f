#ifndef OLVEX_CONTROL_ANALYSIS_STA_GEO_LIN_ANALYSISSTAGEOLIN_H
#define OLVEX_CONTROL_ANALYSIS_STA_GEO_LIN_ANALYSISSTAGEOLIN_H

#include "control/analysis/AnalysisBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <string>
#include <vector>

class Domain;
class CompCase;
class SolverLinBasis;
class GlobalMatrixBasis;
class GlobalVectorBasis;
class MeshRegularBasis;

// Geometrically linear statics: K u = f for one or more load cases over the
// elements of one domain, with one stiffness matrix for all load cases.
//
// status: 0 nothing valid, 1 mesh written, 2 equation system defined,
// 3 stiffness assembled, 4 load vectors assembled, 5 solved, 6 results
// written. Each step first runs the steps it needs.
//
// The Dirichlet blocks of the first load case define the free DOFs of every
// load case. Prescribed non-zero values (conditions of type 4) act as loads
// -K u_prescribed on the free DOFs of the elements that touch them, and the
// prestress forces of the reference geometry F_pre as loads -F_pre, so that
// K u = f - F_pre is the first Newton iteration of nonlinear statics and the
// support forces balance the loads whatever the prestress. The
// stiffness (and K of those loads) is taken with no element load active, so
// a follower load's load stiffness never enters the linear system.
class AnalysisStaGeoLin : public AnalysisBasis {
public:
    using Matrix = boost::numeric::ublas::matrix<double>;

    // Registers itself with the domain; at least one load case.
    AnalysisStaGeoLin(int id, OutputBasis* output, Domain* domain, std::vector<CompCase*> comp_cases,
                      SolverLinBasis* solver);
    ~AnalysisStaGeoLin() override;

    void solve_Yourself() override;
    void write_Results(OutputBasis* output, int step, std::string case_label, int result_index) override;
    void set_Status_2_Sys_Mat_Sparsity_Changed() override;
    void set_Status_2_Sys_Mat_Content_Changed() override;
    void set_Status_2_RHS_Changed() override;
    void set_Mesh_Regularization(std::vector<MeshRegularBasis*> regularizations) override;

    // The steps, callable one by one.
    void write_Initial_Configuration();
    void define_EquationSystem();
    void perform_Mesh_Regularization();
    void compute_Stiffness();
    void compute_Load_Vectors();
    void solve();
    void write_Load_Case_Results();
    // Load vectors, solution and results again on the present stiffness.
    void solve_And_Write_Results();

    // Sum over the load cases of u_i . f_i / 2, f_i the right-hand side
    // solved (loads minus the prestress forces).
    double calc_Strain_Energy();
    // Solves the present stiffness for each right-hand side into the
    // solution of the same index; changes neither status nor stored results.
    void solve4Given_RHS(std::vector<GlobalVectorBasis*> rhs, std::vector<GlobalVectorBasis*> solutions);
    // The element's stresses on the solved state (of the linear strain, as
    // the results write them).
    void comp_Element_Stress(Matrix& stresses, std::vector<int>& codes, ElementBasis* element);
    // n new zero vectors of equation size, owned by the caller.
    std::vector<GlobalVectorBasis*> give_New_Global_Vectors(int n);
    void get_Nodes_And_Elements(std::vector<Node*>& nodes, int& n_nodes, std::vector<ElementBasis*>& elements,
                                int& n_elements);

    Domain* get_Domain() const { return domain; }
    const std::vector<CompCase*>& get_Comp_Cases() const { return comp_cases; }
    GlobalMatrixBasis* get_Stiffness() const { return stiffness; }
    const std::vector<GlobalVectorBasis*>& get_RHS() const { return rhs; }
    const std::vector<GlobalVectorBasis*>& get_Solutions() const { return solutions; }
    const std::vector<MeshRegularBasis*>& get_Mesh_Regularizations() const { return mesh_regularizations; }

protected:
    void number_Equations_Again() override;

private:
    // The first case's blocks on, the domain numbered with the solver.
    void number_Equations();
    void deactivate_All_Loads();
    // Only the loads of load case i are active afterwards.
    void activate_Only_Loads_Of(size_t i);
    void release_System();
    // After the last load case's solve of solve_Yourself: the solver frees
    // its factor (a later solve factorizes again).
    void release_Factor();

    Domain* domain;
    std::vector<CompCase*> comp_cases;
    SolverLinBasis* solver;
    std::vector<MeshRegularBasis*> mesh_regularizations;
    GlobalMatrixBasis* stiffness;
    std::vector<GlobalVectorBasis*> rhs;
    std::vector<GlobalVectorBasis*> solutions;
    // Whether an element of the list carries prestress forces (the wording
    // of the negative-pivot warning).
    static bool holds_Prestress(const std::vector<ElementBasis*>& elements);
    // The warning of a stiffness with negative pivots is given once.
    bool negative_Pivots_Warned = false;
};

#endif
