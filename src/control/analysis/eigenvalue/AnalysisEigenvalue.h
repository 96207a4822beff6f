#ifndef OLVEX_CONTROL_ANALYSIS_EIGENVALUE_ANALYSISEIGENVALUE_H
#define OLVEX_CONTROL_ANALYSIS_EIGENVALUE_ANALYSISEIGENVALUE_H

#include "control/analysis/AnalysisBasis.h"

#include <string>
#include <vector>

class Domain;
class CompCase;
class SolverEigenBasis;
class GlobalMatrixBasis;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;
class ElementBasis;
class Node;

// Natural frequencies and mode shapes: K phi = lambda M phi with the linear
// stiffness K and the mass M (mass option 0) of the domain's elements under
// the Dirichlet conditions of one load case (its loads are not used).
// Frequencies f = sqrt(lambda) / 6.283185307.
//
// status: 0 constructed, 1 mesh written, 2 equation system defined (also
// after set_Status_2_Sys_Mat_Content_Changed from above), 3 stiffness and mass
// assembled, 4 eigenproblem solved (successfully or not). Each step first
// runs the steps it needs.
//
// Mode k (1 <= k <= n) is also stored in the DOFs under result key k + 2,
// which is why at most 15 modes can be computed.
//
// The eigen solver may factorize the stiffness it is given in place: it gets
// a copy, so `stiffness` always holds the assembled K.
class AnalysisEigenvalue : public AnalysisBasis {
public:
    static const int kMaxModes = 15;

    // Registers itself with the domain. Needs a writer, a domain, a load case,
    // an eigen solver and at least one mode.
    AnalysisEigenvalue(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                       SolverEigenBasis* eigen_solver, int number_of_modes, bool mass_lumped);
    ~AnalysisEigenvalue() override;

    void solve_Yourself() override;
    // Lowers status to 2: both matrices are assembled again at the next request.
    void set_Status_2_Sys_Mat_Content_Changed() override;

    void write_Initial_Configuration();
    void define_EquationSystem();
    void compute_System_Matrices();
    void solve4Comp_Case();

    // Every mode k as DOF results "Eigenvector", step k.
    void write_Eigenvectors(OutputBasis* output, std::string case_label);
    // Mode k (from 1) as DOF results, step k.
    void write_Eigenvector(int k, OutputBasis* output, std::string case_label);
    // The eigenvalue lambda_k (k from 1), solving first when needed; k outside
    // 1 .. n ends the run.
    double get_single_Eigenvalue(int k);

    // Fills the mass-normalised modes phi_k = v_k / sqrt(v_k^T M v_k).
    void normalize_Eigenvectors();
    // New copies (owned by the caller) of the normalised modes, of M phi_k and
    // of the raw eigenvectors.
    std::vector<GlobalVectorBasis*> get_Mass_Normalized_Eigenvectors();
    std::vector<GlobalVectorBasis*> get_Mass_Times_Modes();
    std::vector<GlobalVectorBasis*> get_Eigenvectors();

    void get_Nodes_And_Elements(std::vector<Node*>& nodes, int& n_nodes, std::vector<ElementBasis*>& elements,
                                int& n_elements);

    Domain* get_Domain() const { return domain; }
    bool is_Solved() const { return solved; }
    int get_Number_Of_Modes() const { return number_of_modes; }
    bool is_Mass_Lumped() const { return mass_lumped; }
    const std::vector<double>& get_Eigenvalues() const { return eigenvalues; }
    const std::vector<double>& get_Eigenfrequencies() const { return eigenfrequencies; }
    GlobalSparseMatrixBasis* get_Stiffness() const { return stiffness; }
    GlobalSparseMatrixBasis* get_Mass() const { return mass; }

protected:
    void number_Equations_Again() override;

private:
    // The case's blocks on, the domain numbered with the eigen solver.
    void number_Equations();
    void release_Vectors(std::vector<GlobalVectorBasis*>& vectors);
    // Ends the run when more modes are asked for than can be stored.
    void check_Mode_Count() const;
    // Ends the run for an index outside 1 .. n.
    void check_Mode_Index(int k, const char* caller);

    Domain* domain;
    CompCase* comp_case;
    SolverEigenBasis* eigen_solver;
    int number_of_modes;
    bool mass_lumped;
    GlobalSparseMatrixBasis* stiffness;
    GlobalSparseMatrixBasis* mass;
    bool solved;
    std::vector<GlobalVectorBasis*> eigenvectors;
    std::vector<double> eigenvalues;
    std::vector<double> eigenfrequencies;
    std::vector<GlobalVectorBasis*> normalized_eigenvectors;
};

#endif
