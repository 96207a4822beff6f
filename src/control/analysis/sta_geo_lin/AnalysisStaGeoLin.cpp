#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"

#include "Timing.h"
#include "control/Domain.h"
#include "control/mesh_regularization/MeshRegularBasis.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "math/solver/SolverLinBasis.h"
#include "math/solver/SolverLinDirectBasis.h"
#include "math/solver/SolverSandiaLDL.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

#include <cmath>
#include <memory>

namespace {

// Output data types written by the analysis.
const int kNodes = 0, kElements = 1, kDisplacements = 2, kSupportForces = 3, kDirectorRef = 4, kLayers = 6,
          kStresses = 7;

}  // namespace

AnalysisStaGeoLin::AnalysisStaGeoLin(int id, OutputBasis* output, Domain* analysis_domain,
                                     std::vector<CompCase*> cases, SolverLinBasis* linear_solver)
    : AnalysisBasis(id, output),
      domain(analysis_domain),
      comp_cases(std::move(cases)),
      solver(linear_solver),
      stiffness(nullptr),
      rhs(comp_cases.size(), nullptr),
      solutions(comp_cases.size(), nullptr) {
    if (!writer || !domain || !solver || comp_cases.empty())
        OLVEX_FAIL_LINES(
            "Error in AnalysisStaGeoLin::AnalysisStaGeoLin:",
            olvex_log::format(
                "Analysis %d needs an output block, a domain, a linear solver and at least one load case. Exit!", id));
    for (CompCase* c : comp_cases)
        if (!c)
            OLVEX_FAIL_LINES("Error in AnalysisStaGeoLin::AnalysisStaGeoLin:",
                             olvex_log::format("Analysis %d: a load case is missing. Exit!", id));
    domain->add_Analysis(this);
    status = 0;
}

AnalysisStaGeoLin::~AnalysisStaGeoLin() { release_System(); }

void AnalysisStaGeoLin::release_System() {
    delete stiffness;
    stiffness = nullptr;
    for (GlobalVectorBasis*& v : rhs) {
        delete v;
        v = nullptr;
    }
    for (GlobalVectorBasis*& v : solutions) {
        delete v;
        v = nullptr;
    }
}

// ---------------------------------------------------------------- status operations

void AnalysisStaGeoLin::set_Status_2_Sys_Mat_Sparsity_Changed() { status = 0; }

void AnalysisStaGeoLin::set_Status_2_Sys_Mat_Content_Changed() {
    if (status > 2) status = 2;
}

void AnalysisStaGeoLin::set_Status_2_RHS_Changed() {
    if (status > 3) status = 3;
}

void AnalysisStaGeoLin::set_Mesh_Regularization(std::vector<MeshRegularBasis*> regularizations) {
    mesh_regularizations = regularizations;
}

// ---------------------------------------------------------------- steps

void AnalysisStaGeoLin::get_Nodes_And_Elements(std::vector<Node*>& nodes, int& n_nodes,
                                               std::vector<ElementBasis*>& elements, int& n_elements) {
    get_Nodes_And_Elements_Of(domain, nodes, n_nodes, elements, n_elements);
}

void AnalysisStaGeoLin::solve_Yourself() {
    rInfo("AnalysisStaGeoLin: starting static linear analysis.");
    rInfo(" ");
    write_Initial_Configuration();
    define_EquationSystem();
    if (!mesh_regularizations.empty()) perform_Mesh_Regularization();
    compute_Stiffness();
    compute_Load_Vectors();
    solve();
    release_Factor();
    write_Load_Case_Results();
    rInfo("AnalysisStaGeoLin: static linear analysis finished!");
    rInfo(" ");
}

void AnalysisStaGeoLin::release_Factor() {
    // Every load case is solved in one call with one factor, and writing the
    // results needs none (support forces come from the element forces): the
    // factor, the largest block of the run, goes back to the system before
    // the results are written. The solver keeps its ordering, and a later
    // solve with this matrix (a driving problem asking again, given
    // right-hand sides) factorizes it anew.
    if (auto* direct = dynamic_cast<SolverSandiaLDL*>(solver)) direct->release_Factor();
}

void AnalysisStaGeoLin::write_Initial_Configuration() {
    if (!write_Configuration(domain, kNodes, kElements, 0, writer)) write_Mesh_Lists(domain);
    // Writing the mesh again later does not invalidate a defined system.
    if (status < 1) status = 1;
}

void AnalysisStaGeoLin::number_Equations() {
    const std::vector<Node*>& nodes = domain->get_Nodes();
    hold_Equation_System(comp_cases[0], nodes);
    comp_cases[0]->activate_BCDirichlet();
    // Numbers left by an earlier analysis (or an earlier definition) would be
    // kept by the count; every definition numbers the equations afresh.
    for (Node* node : nodes) node->reset_Equation_Nr();
    solver->reorder_Bandwith(nodes, domain->get_Elements());
    solver->count_Equations(domain, result_Source());
}

void AnalysisStaGeoLin::number_Equations_Again() {
    number_Equations();
    // Another analysis stored its displacements in the shared DOFs; the
    // responses and pseudo loads read this one's.
    if (status >= 5) domain->store_Dof_Results(*solutions.back(), DISP);
}

void AnalysisStaGeoLin::define_EquationSystem() {
    domain->refuse_Mixed_Shell_Orientation("AnalysisStaGeoLin::define_EquationSystem");
    warn_Prestress_Only(domain->get_Elements(), "STA_GEO_LIN", true);
    number_Equations();

    release_System();
    const std::vector<GlobalVectorBasis*> new_solutions = solver->create_Vectors(static_cast<int>(comp_cases.size()));
    for (size_t i = 0; i < comp_cases.size(); ++i) {
        solutions[i] = new_solutions[i];
        domain->store_Dof_Results(*solutions[i], DISP);
    }
    stiffness = solver->create_GlobalSparseMatrix(domain);
    const std::vector<GlobalVectorBasis*> new_rhs = solver->create_Vectors(static_cast<int>(comp_cases.size()));
    for (size_t i = 0; i < comp_cases.size(); ++i) rhs[i] = new_rhs[i];
    status = 2;
}

void AnalysisStaGeoLin::perform_Mesh_Regularization() {
    rInfo("sta_geo_lin: Starting Mesh Regularization!");
    for (MeshRegularBasis* regularization : mesh_regularizations) regularization->perform_Mesh_Regularization();
    rInfo("sta_geo_lin: Mesh Regularization finished!");
}

void AnalysisStaGeoLin::compute_Stiffness() {
    take_Equation_System();
    if (status < 2) define_EquationSystem();
    rDebug("AnalysisStaGeoLin: starting assembly stiffness matrix (%i DOF).", stiffness->get_NRows());
    const double start = get_clock_seconds();
    // Element loads registered at an element add their load stiffness to its
    // linear stiffness (follower pressure on membranes). Without them active
    // the matrix is the same whichever load case was built last, so a
    // re-assembly after a status change gives the first assembly again.
    deactivate_All_Loads();
    stiffness->set_All_Values(0.0);
    for (ElementBasis* element : domain->get_Elements()) element->calc_And_Ass_Geo_Lin_Stiff(*stiffness);
    stiffness->finalize();
    rDebug("AnalysisStaGeoLin: ... assembling done in %f seconds.", get_elapsed_seconds(start));
    rDebug(" ");
    status = 3;
}

void AnalysisStaGeoLin::deactivate_All_Loads() { take_Off_Loads(); }

void AnalysisStaGeoLin::activate_Only_Loads_Of(size_t i) { put_On_Loads(comp_cases[i], domain); }

void AnalysisStaGeoLin::compute_Load_Vectors() {
    take_Equation_System();
    if (status < 3) compute_Stiffness();
    // Loads on the undeformed geometry: a follower load (pressure) reads the
    // stored displacements, which after an earlier solve are those of a load
    // case; zero them as the definition of the equation system does (held
    // DOFs keep their prescribed values).
    rhs[0]->set_All_Values(0.0);
    domain->store_Dof_Results(*rhs[0], DISP);
    // The prescribed values (those of the first case's conditions, the same
    // for every case) act through the element stiffnesses of the assembled
    // matrix, that is, with no element load active; computed once.
    deactivate_All_Loads();
    subtract_Prescribed_Values(domain->get_Elements(), *rhs[0]);
    subtract_Prestress_Forces(domain->get_Elements(), *rhs[0]);
    for (size_t i = 1; i < comp_cases.size(); ++i) {
        rhs[i]->set_All_Values(0.0);
        rhs[i]->add(1.0, rhs[0]);
    }
    for (size_t i = 0; i < comp_cases.size(); ++i) {
        activate_Only_Loads_Of(i);
        comp_cases[i]->calc_And_Ass_Loads(rhs[i]);
    }
    status = 4;
}

void AnalysisStaGeoLin::solve() {
    take_Equation_System();
    if (status < 4) compute_Load_Vectors();
    const double start = get_clock_seconds();
    // The stiffness is assembled for the last time unless the model changes:
    // its scatter index (a byte per element entry) need not stand beside
    // the factor. An assembly after all searches the positions once and
    // notes them again.
    if (auto* sparse = dynamic_cast<GlobalSparseMatrixCscSym*>(stiffness)) sparse->drop_Scatter_Index();
    solver->solve_EQ_System(rhs, solutions, stiffness);
    rDebug("AnalysisStaGeoLin: ... equation solving in %f seconds.", get_elapsed_seconds(start));
    // The linear stiffness is the elastic one plus that of the prestress: a
    // model held by its supports is positive definite without prestress, so
    // negative pivots mean that the prestress (a compressed member's)
    // outweighs the elastic stiffness in some direction. The direct solvers
    // solve such a system (a pivot lost in rounding, a mechanism, they
    // refuse), but the solution is no state the structure can keep.
    const auto* direct = dynamic_cast<const SolverLinDirectBasis*>(solver);
    const int negative = direct ? direct->get_Nmb_Negative_Pivots() : 0;
    if (negative > 0 && !negative_Pivots_Warned) {
        negative_Pivots_Warned = true;
        rWarning("Warning in AnalysisStaGeoLin::solve:");
        if (holds_Prestress(domain->get_Elements()))
            rWarning("PC-ANALYSIS %d (STA_GEO_LIN): the matrix is not positive definite (%d negative pivots): the "
                     "model is unstable under its prestress, and its linear solution is no state it can keep. Check "
                     "the prestress and the supports (a compressed member without elastic stiffness across it?).",
                     ID, negative);
        else
            rWarning("PC-ANALYSIS %d (STA_GEO_LIN): the matrix is not positive definite (%d negative pivots), though "
                     "no element holds prestress: an element stiffness is not positive (check the material constants "
                     "and the element shapes), and the linear solution is no state the model can keep.",
                     ID, negative);
    }
    domain->store_Dof_Results(*solutions.back(), DISP);
    status = 5;
}

bool AnalysisStaGeoLin::holds_Prestress(const std::vector<ElementBasis*>& elements) {
    ElementBasis::Vector forces;
    for (ElementBasis* element : elements) {
        element->calc_Prestress_Forces(forces);
        if (forces.size() > 0) return true;
    }
    return false;
}

void AnalysisStaGeoLin::write_Load_Case_Results() {
    take_Equation_System();
    if (status < 5) solve();
    const std::vector<Node*>& nodes = domain->get_Nodes();
    const std::vector<ElementBasis*>& elements = domain->get_Elements();
    for (size_t i = 0; i < comp_cases.size(); ++i) {
        const int step = static_cast<int>(i);
        // Stresses and support forces of case i see its displacements and
        // its loads only.
        activate_Only_Loads_Of(i);
        domain->store_Dof_Results(*solutions[i], DISP);
        // Written from the stored results, so that DOFs with a prescribed
        // value show it (read from the solution vector they would show 0.0).
        write_Dof_Results(step, nodes, kDisplacements, "Displacement", "Load Case", writer);
        // The stresses of a linear solution are those of the linear strain.
        write_Element_Stresses(step, elements, kStresses, "Load Case", writer, ElementBasis::StressStrain::Linear);
        write_Support_Forces(step, nodes, writer, "linear", "Support Force", "Load Case", kSupportForces,
                             comp_cases[i], 1.0, domain);
        write_Nodal_Director(step, nodes, writer, "Node Normal Reference", "Load Case", kDirectorRef);
        write_Layer_Results(step, nodes, writer, "Temperature Field", "Load Case", kLayers);
    }
    status = 6;
}

void AnalysisStaGeoLin::write_Results(OutputBasis* output, int step, std::string case_label, int result_index) {
    take_Equation_System();
    if (status == 6) return;
    if (status < 5) solve();
    if (result_index < 0 || result_index >= static_cast<int>(comp_cases.size())) {
        rWarning("AnalysisStaGeoLin:write_Results, requested result ID not valid!");
        return;
    }
    const size_t i = static_cast<size_t>(result_index);
    activate_Only_Loads_Of(i);
    domain->store_Dof_Results(*solutions[i], DISP);
    write_Dof_Results(step, domain->get_Nodes(), kDisplacements, "Displacement", case_label, output);
    write_Element_Stresses(step, domain->get_Elements(), kStresses, case_label, output,
                           ElementBasis::StressStrain::Linear);
    status = 6;
}

void AnalysisStaGeoLin::solve_And_Write_Results() {
    take_Equation_System();
    if (status < 3) compute_Stiffness();
    compute_Load_Vectors();
    solve();
    write_Load_Case_Results();
}

double AnalysisStaGeoLin::calc_Strain_Energy() {
    take_Equation_System();
    if (status < 5) solve();
    double energy = 0.0;
    for (size_t i = 0; i < comp_cases.size(); ++i) energy += 0.5 * solutions[i]->dot_Product_With(rhs[i]);
    return energy;
}

void AnalysisStaGeoLin::solve4Given_RHS(std::vector<GlobalVectorBasis*> given_rhs,
                                        std::vector<GlobalVectorBasis*> given_solutions) {
    take_Equation_System();
    if (status < 3) compute_Stiffness();
    if (given_rhs.size() != given_solutions.size())
        OLVEX_FAIL_LINES(
            "Error in AnalysisStaGeoLin::solve4Given_RHS:",
            olvex_log::format("%d right-hand sides but %d solution vectors given. Exit!",
                              static_cast<int>(given_rhs.size()), static_cast<int>(given_solutions.size())));
    solver->solve_EQ_System(given_rhs, given_solutions, stiffness);
}

void AnalysisStaGeoLin::comp_Element_Stress(Matrix& stresses, std::vector<int>& codes, ElementBasis* element) {
    take_Equation_System();
    if (status < 5) solve();
    element->comp_Stress(stresses, codes, ElementBasis::StressStrain::Linear);
}

std::vector<GlobalVectorBasis*> AnalysisStaGeoLin::give_New_Global_Vectors(int n) {
    // The solver sizes them by the equations it counted last.
    take_Equation_System();
    return solver->create_Vectors(n);
}
