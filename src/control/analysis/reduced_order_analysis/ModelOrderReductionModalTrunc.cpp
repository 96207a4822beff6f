/*
 * Takes its basis from an eigenvalue analysis and uses it to project matrices and vectors and to
 * expand reduced vectors. compute_Reduction_Basis must come first: it fills the modes, their mass
 * products and the record of equation numbers that they belong to. If another analysis renumbers
 * the domain afterwards, follow_Equation_Numbering has to run before the modes meet that analysis'
 * matrices or vectors. The public reduce and expand methods check that modes exist and then share
 * the static project and expand helpers.
 */
#include "control/analysis/reduced_order_analysis/ModelOrderReductionModalTrunc.h"

#include "control/Domain.h"
#include "control/analysis/eigenvalue/AnalysisEigenvalue.h"
#include "control/analysis/reduced_order_analysis/EquationNumbering.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <memory>
#include <string>

// Only sets up the eigenvalue analysis, asking it for as many modes as there are reduced DOFs;
// nothing is solved until compute_Reduction_Basis.
ModelOrderReductionModalTrunc::ModelOrderReductionModalTrunc(int id, int reduced_dofs, OutputBasis* output,
                                                             Domain* analysis_domain, CompCase* comp_case,
                                                             SolverEigenBasis* eigen_solver, bool mass_lumped)
    : ModelOrderReductionBasis(id, reduced_dofs),
      domain(analysis_domain),
      eigen_analysis(new AnalysisEigenvalue(0, output, analysis_domain, comp_case, eigen_solver, reduced_dofs,
                                            mass_lumped)) {
    eigen_analysis->set_Input_Name("The eigenvalue analysis of PC-MODEL_ORDER_REDUCTION " + std::to_string(id));
}

ModelOrderReductionModalTrunc::~ModelOrderReductionModalTrunc() {
    release();
    // The eigenvalue analysis lives on (its domain keeps it), the model it
    // numbered may not: it holds the nodes no longer, and the next analysis
    // that numbers gives up nothing of it.
    AnalysisBasis::forget_Equation_Systems({{0, eigen_analysis}});
}

// Empties the lists as well as deleting their vectors, so it can run repeatedly, and check_Basis
// then treats the basis as not computed.
void ModelOrderReductionModalTrunc::release() {
    for (GlobalVectorBasis* v : modes) delete v;
    for (GlobalVectorBasis* v : mass_times_modes) delete v;
    modes.clear();
    mass_times_modes.clear();
    numbering.clear();
}

int ModelOrderReductionModalTrunc::get_Basis_Size() const { return modes.empty() ? 0 : modes.front()->get_Size(); }

void ModelOrderReductionModalTrunc::compute_Reduction_Basis() {
    eigen_analysis->solve_Yourself();
    // Modes of a failed eigen solution are no basis: a model reduced on them
    // would integrate without error and give meaningless motion.
    if (!eigen_analysis->is_Solved())
        OLVEX_FAIL_LINES(
            "Error in ModelOrderReductionModalTrunc::compute_Reduction_Basis:",
            olvex_log::format(
                "The eigenvalue analysis of reduction scheme %d found no modes; there is no reduction basis. Exit!",
                ID));
    // Normalization has to precede fetching the modes and their mass products, as the projections
    // rely on phi^_i^T M phi^_i = 1. The old basis is freed just before its pointers are replaced,
    // so repeated runs do not leak.
    eigen_analysis->normalize_Eigenvectors();
    release();
    modes = eigen_analysis->get_Mass_Normalized_Eigenvectors();
    mass_times_modes = eigen_analysis->get_Mass_Times_Modes();
    // Recorded at once, while the DOFs still carry the numbers that the eigenvalue analysis gave
    // them.
    numbering = equation_numbering::record(domain->get_Nodes());
}

void ModelOrderReductionModalTrunc::follow_Equation_Numbering() {
    check_Basis("follow_Equation_Numbering");
    std::vector<int> current = equation_numbering::record(domain->get_Nodes());
    if (current == numbering) return;
    std::vector<int> map;
    // The size check matters because permuted reads one entry of the mode for each map entry; a
    // longer map would read past its end.
    if (!equation_numbering::map_Between(numbering, current, map) || static_cast<int>(map.size()) != get_Basis_Size())
        OLVEX_FAIL_LINES(
            "Error in ModelOrderReductionModalTrunc::follow_Equation_Numbering:",
            olvex_log::format(
                "The equations of reduction scheme %d differ from those of the analysis that uses it (other free "
                "DOFs or conditions): its modes cannot be carried over. Exit!",
                ID));
    // Both lists must move together, or reduce_Vector_With_Modes would work in another numbering
    // than the other projections.
    for (std::vector<GlobalVectorBasis*>* list : {&modes, &mass_times_modes})
        for (GlobalVectorBasis*& v : *list) {
            GlobalVectorBasis* moved = equation_numbering::permuted(v, map);
            delete v;
            v = moved;
        }
    // The modes now belong to the current numbering, so a further call without renumbering returns
    // early instead of permuting them twice.
    numbering.swap(current);
}

// Besides giving a clear message, this protects project and expand, which call basis.front() and
// need at least one vector.
void ModelOrderReductionModalTrunc::check_Basis(const char* caller) const {
    if (!modes.empty()) return;
    OLVEX_FAIL_LINES(olvex_log::format("Error in ModelOrderReductionModalTrunc::%s:", caller),
                     olvex_log::format("The reduction basis of scheme %d has not been computed yet. Exit!", ID));
}

// ---------------------------------------------------------------- projections

void ModelOrderReductionModalTrunc::project(const std::vector<GlobalVectorBasis*>& basis, GlobalMatrixBasis* A,
                                            DenseMatrix& out) {
    const size_t n = basis.size();
    // The old content is dropped, not preserved, and clear() sets the entries to zero while
    // keeping the n x n size, so a null A yields a zero matrix.
    out.resize(n, n, false);
    out.clear();
    if (!A) return;  // a missing matrix (no damping) counts as zero
    std::unique_ptr<GlobalVectorBasis> work(basis.front()->give_Copy(false));
    for (size_t j = 0; j < n; ++j) {
        // A phi_j is formed once per column and reused for every row: three modes take 3 matrix
        // products and 9 dot products.
        work->be_Product_Of(*A, *basis[j]);
        for (size_t i = 0; i < n; ++i) out(i, j) = basis[i]->dot_Product_With(work.get());
    }
}

void ModelOrderReductionModalTrunc::project(const std::vector<GlobalVectorBasis*>& basis, GlobalVectorBasis* x,
                                            DenseVector& out) {
    out.resize(basis.size(), false);
    for (size_t i = 0; i < basis.size(); ++i) out(i) = basis[i]->dot_Product_With(x);
}

// q may be shorter than the basis, in which case only the leading vectors take part: q = (2, -1)
// with five modes gives x = 2 phi_0 - phi_1. The size of x must match exactly.
void ModelOrderReductionModalTrunc::expand(const std::vector<GlobalVectorBasis*>& basis, GlobalVectorBasis* q,
                                           GlobalVectorBasis* x) {
    const int count = q->get_Size();
    if (count > static_cast<int>(basis.size()) || x->get_Size() != basis.front()->get_Size())
        OLVEX_FAIL_LINES(
            "Error in ModelOrderReductionModalTrunc::expand_Vector:",
            olvex_log::format(
                "A reduced vector of %d entries cannot be expanded with %d basis vectors into %d entries. Exit!", count,
                static_cast<int>(basis.size()), x->get_Size()));
    // The sum below adds onto x, so whatever it held before has to go first.
    x->set_All_Values(0.0);
    for (int j = 0; j < count; ++j) x->add(q->get_Value_At(j), basis[static_cast<size_t>(j)]);
}

void ModelOrderReductionModalTrunc::reduce_Matrix(GlobalMatrixBasis* A, DenseMatrix& out) {
    check_Basis("reduce_Matrix");
    project(modes, A, out);
}

void ModelOrderReductionModalTrunc::reduce_Vector(GlobalVectorBasis* x, DenseVector& out) {
    check_Basis("reduce_Vector");
    project(modes, x, out);
}

void ModelOrderReductionModalTrunc::expand_Vector(GlobalVectorBasis* q, GlobalVectorBasis* x) {
    check_Basis("expand_Vector");
    expand(modes, q, x);
}

// Using M phi^ recovers modal coordinates because the modes are orthonormal with respect to M: x =
// 3 phi^_0 gives out(0) = 3 and zero elsewhere, up to rounding.
void ModelOrderReductionModalTrunc::reduce_Vector_With_Modes(GlobalVectorBasis* x, DenseVector& out) {
    check_Basis("reduce_Vector_With_Modes");
    project(mass_times_modes, x, out);
}

void ModelOrderReductionModalTrunc::reduce_Matrix_With_Modes(GlobalMatrixBasis* A, DenseMatrix& out) {
    check_Basis("reduce_Matrix_With_Modes");
    project(modes, A, out);
}

// A force is projected with the plain modes; the mass products would weight it with M a second
// time.
void ModelOrderReductionModalTrunc::reduce_Vector_With_Modes_2(GlobalVectorBasis* x, DenseVector& out) {
    check_Basis("reduce_Vector_With_Modes_2");
    project(modes, x, out);
}

// Gives the same result as expand_Vector, since modal truncation has one list of modes for both
// bases.
void ModelOrderReductionModalTrunc::expand_Vector_With_Modes(GlobalVectorBasis* q, GlobalVectorBasis* x) {
    check_Basis("expand_Vector_With_Modes");
    expand(modes, q, x);
}
