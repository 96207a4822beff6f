#ifndef OLVEX_CONTROL_ANALYSIS_COUPLED_PROBLEMS_ANALYSISCOUPLEDPROBLEMS_H
#define OLVEX_CONTROL_ANALYSIS_COUPLED_PROBLEMS_ANALYSISCOUPLEDPROBLEMS_H

#include "control/analysis/AnalysisBasis.h"

#include <string>

class Interface;
class AnalysisDynamicBasis;
class AnalysisDynamicGenAlpha_Nln;
class AnalysisStaGeoLin;
class AnalysisStaGeoNonLin;
class AnalysisFormfinding;

// Couples one structural analysis to an outside partner through an
// interface. Per coupling iteration it takes the partner's forces into the
// wrapped analysis, solves it, sends the displacements back and receives a
// convergence tag: 1 step converged, 2 iterate again, 3 or 4 finished, 5
// Krylov subspace complete.
//
// Methods: "BLACKBOX" (a linear or nonlinear static analysis, or any time
// integrator; a nonlinear static analysis needs PATHCONTROL = FSI, whose load
// vector takes the forces), "SUBSPACE_LP" and "SUBSPACE_FD" (the nonlinear
// generalized-alpha integrator answers the partner's Krylov test loads),
// "FORMFINDING" (one form-finding run between one receive message and one
// send, without a convergence tag).
//
// The coupling never assembles anything itself: it drives the wrapped
// analysis through that analysis's own steps. A convergence tag outside the
// table ends the run: the in-process communicator always answers -1, and the
// loops would otherwise repeat for ever.
class AnalysisCoupledProblems : public AnalysisBasis {
public:
    AnalysisCoupledProblems(int id, OutputBasis* output, AnalysisBasis* analysis, Interface* interface,
                            std::string method);

    void solve_Yourself() override;

    // Receive one tag and set the flags; the results are not used.
    int determineConvergence();
    int determineKrylovConvergence();

    int get_Step() const { return step; }
    double get_Time() const { return t; }
    bool is_Finished() const { return finished; }
    bool is_Step_Converged() const { return step_converged; }

private:
    void prepareStaticAnalysis();
    void prepareNonlinearStaticAnalysis();
    void prepareDynamicAnalysis();
    void prepareFormfindingAnalysis();
    void doStaticCoupling();
    void doNonlinearStaticCoupling();
    void doDynamicCoupling();
    void doDynamicSubspaceCoupling();
    void doFormfindingCoupling();
    // The step counter and time of a new step, copied to the integrator.
    void begin_Dynamic_Step();
    // The integrator's external loads replaced by the forces the interface
    // receives, and added to the step's right-hand side.
    void receive_Dynamic_Loads();
    void log_Step_Head() const;

    std::string method;
    Interface* interface;  // not owned
    AnalysisDynamicBasis* dynamic = nullptr;
    AnalysisDynamicGenAlpha_Nln* gen_alpha = nullptr;
    AnalysisStaGeoLin* static_linear = nullptr;
    AnalysisStaGeoNonLin* static_nonlinear = nullptr;
    AnalysisFormfinding* formfinding = nullptr;
    bool blackbox = false, subspace = false, subspace_LP = false, subspace_FD = false, form_finding = false;
    double dt = 0.0;
    double t = 0.0;
    int step = 0;
    int iteration = 0;
    bool finished = false;
    bool step_converged = false;
    bool krylov_complete = false;
};

#endif
