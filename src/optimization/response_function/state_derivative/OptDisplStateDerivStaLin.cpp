/*
 * Fills both stores of the base class for a linear static analysis. The adjoint path only computes
 * element pseudo loads, one per registered pair, and leaves their assembly to the base class. The
 * direct path assembles a global right-hand side per variable, solves these in batches with the
 * analysis's equation system, and keeps just the element parts that were registered. Either path
 * first has the analysis take over the equation system, because the element loads depend on its
 * displacements.
 */
#include "optimization/response_function/state_derivative/OptDisplStateDerivStaLin.h"

#include "control/Domain.h"
#include "control/analysis/sta_geo_lin/AnalysisStaGeoLin.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "optimization/design_variable/OptDesVarBasis.h"
#include "optimization/response_function/ElementPseudoLoad.h"
#include "optimization/response_function/OptRespFuncBasis.h"

#include <memory>

namespace Opt {

OptDisplStateDerivStaLin::OptDisplStateDerivStaLin(int id, double eta_, int grad_, int sa_, int fda_,
                                                   AnalysisStaGeoLin* analysis_)
    : OptDisplStateDerivBasis(id, eta_, grad_, sa_, fda_), analysis(analysis_) {}

const Domain* OptDisplStateDerivStaLin::analysis_Domain() const { return analysis->get_Domain(); }

void OptDisplStateDerivStaLin::comp_Element_Pseudo_Loads() {
    // The pseudo loads read the analysis's displacements in the DOFs.
    analysis->take_Equation_System();
    for (auto& entry : pseudo_loads) {
        const double h = step_Size(entry.first);
        for (auto& e : entry.second) {
            // A zero step would make the difference quotient meaningless, so the element gets a
            // zero vector of its own DOF length, which still fits the later assembly.
            if (h != 0.0)
                e.second = element_Pseudo_Load(entry.first, e.first, h);
            else
                e.second = Vector(e.first->get_Own_Dof_Results(1).size(), 0.0);
        }
    }
    pseudo_loads_computed = true;
}

void OptDisplStateDerivStaLin::comp_Pseudo_Loads() {
    analysis->take_Equation_System();
    last_batches.clear();
    // Set before the early return, so that an empty store also counts as computed.
    displ_derivatives_computed = true;
    if (displ_derivatives.empty()) return;
    // The extra vector is split off as a constant zero argument for element_Part_Of. Nothing here
    // clears the new vectors before their first use, so they have to start at zero.
    std::vector<GlobalVectorBasis*> R = analysis->give_New_Global_Vectors(kBatchSize + 1);
    GlobalVectorBasis* zero = R.back();
    R.pop_back();
    std::vector<GlobalVectorBasis*> X = analysis->give_New_Global_Vectors(kBatchSize);
    std::vector<std::unique_ptr<GlobalVectorBasis>> owner;
    for (GlobalVectorBasis* v : R) owner.emplace_back(v);
    for (GlobalVectorBasis* v : X) owner.emplace_back(v);
    owner.emplace_back(zero);

    std::vector<Store::iterator> batch;
    batch.reserve(kBatchSize);
    for (auto it = displ_derivatives.begin(); it != displ_derivatives.end(); ++it) {
        OptDesVarBasis* v = it->first;
        const int b = static_cast<int>(batch.size());
        // The load sums over every influenced element, whereas the results further down go only to
        // the elements registered with the variable.
        const std::vector<ElementBasis*> elements = v->get_Influenced_Elements_In(analysis_Domain());
        const double h = step_Size(v);
        if (h != 0.0)
            for (ElementBasis* e : elements) e->assemble_Vec_Global(element_Pseudo_Load(v, e, h), *R[b]);
        // The node loads that follow the design change the right-hand side too.
        add_Following_Load_Change(v, h, 1.0, *R[b]);
        batch.push_back(it);
        auto next = it;
        ++next;
        // Solves when the batch is full or the variables run out. If kBatchSize were 4, ten
        // variables would give batches of 4, 4 and 2.
        if (b == kBatchSize - 1 || next == displ_derivatives.end()) {
            analysis->solve4Given_RHS(R, X);
            last_batches.push_back(static_cast<int>(batch.size()));
            // Column k of X belongs to the k-th iterator in the batch. The map gains no keys in
            // this loop, so the iterators stay valid.
            for (size_t k = 0; k < batch.size(); ++k)
                for (auto& e : batch[k]->second) e.second = OptRespFuncBasis::element_Part_Of(e.first, *X[k], *zero);
            // Assembly adds into R, so old loads would leak into the next batch. It also leaves
            // the unused columns of a shorter last batch at zero, as all of R is passed to the
            // solver.
            for (GlobalVectorBasis* r : R) r->set_All_Values(0.0);
            batch.clear();
        }
    }
}

}  // namespace Opt
