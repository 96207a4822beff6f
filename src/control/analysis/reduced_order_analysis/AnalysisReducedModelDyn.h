#ifndef OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_ANALYSISREDUCEDMODELDYN_H
#define OLVEX_CONTROL_ANALYSIS_REDUCED_ORDER_ANALYSIS_ANALYSISREDUCEDMODELDYN_H

#include "control/analysis/reduced_order_analysis/AnalysisReducedModelBasis.h"
#include "control/analysis/reduced_order_analysis/ModelOrderReductionBasis.h"

#include <memory>
#include <string>

class AnalysisDynamicBasis;
class GlobalMatrixBasis;
class GlobalVectorBasis;

// A linear dynamic analysis (the full analysis) run in the reduced
// coordinates q of a reduction scheme: the full analysis assembles K_eff, M
// and C once; their projections K_r, M_r, C_r drive a copy of the full
// analysis of reduced size; every step the full loads are projected, the
// small system is stepped and its displacements are expanded (u = phi^ q)
// into the full analysis, which writes them as its results.
//
// The full analysis must be able to copy itself and take matrices from
// outside (the linear Newmark integrator); its solver solves the reduced
// system, in the symmetric sparse storage of the program-wide math space
// (skyline: GLOBAL_MATH_SPACE = SKYLINE with a CROUT_SKYLINE solver).
//
// A missing damping matrix (damping off) counts as zero.
class AnalysisReducedModelDyn : public AnalysisReducedModelBasis {
public:
    AnalysisReducedModelDyn(int id, OutputBasis* output, ModelOrderReductionBasis* scheme,
                            AnalysisDynamicBasis* full_analysis);
    ~AnalysisReducedModelDyn() override;

    void solve_Yourself() override;

    AnalysisDynamicBasis* get_Full_Analysis() const { return full; }
    // The reduced analysis and the converted reduced matrices of the last run
    // (null before the first).
    AnalysisDynamicBasis* get_Reduced_Analysis() const { return reduced.get(); }
    GlobalMatrixBasis* get_Reduced_Stiffness() const { return K_r.get(); }
    GlobalMatrixBasis* get_Reduced_Mass() const { return M_r.get(); }
    GlobalMatrixBasis* get_Reduced_Damping() const { return C_r.get(); }

    // Builds the reduction basis for the matrices of the dynamic analysis
    // `full` (after its compute_GlobalMatrices): when the scheme's
    // eigenvalue analysis renumbered the shared domain, numbers the equations
    // as `full` did again and carries the basis over to that numbering. Ends
    // the run (under `heading`, naming `user`) when that fails or the basis
    // does not fit the analysis' equations.
    static void compute_Basis_In_Numbering_Of(AnalysisDynamicBasis* full, ModelOrderReductionBasis* reduction,
                                              const char* heading, const std::string& user);

private:
    // Builds the basis; when its eigenvalue analysis renumbered the shared
    // domain, numbers the equations as the full analysis did again and
    // carries the basis over to that numbering.
    void compute_Basis_In_Full_Numbering();
    // target(i) := values(i).
    static void assign(GlobalVectorBasis* target, const ModelOrderReductionBasis::DenseVector& values);

    AnalysisDynamicBasis* full;  // not owned
    std::unique_ptr<AnalysisDynamicBasis> reduced;
    std::unique_ptr<GlobalMatrixBasis> K_r, M_r, C_r;
    std::unique_ptr<GlobalVectorBasis> f_r;
};

#endif
