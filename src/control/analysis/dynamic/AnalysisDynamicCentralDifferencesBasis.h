#ifndef OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENCESBASIS_H
#define OLVEX_CONTROL_ANALYSIS_DYNAMIC_ANALYSISDYNAMICCENTRALDIFFERENCESBASIS_H

#include "control/analysis/dynamic/AnalysisDynamicBasis.h"

// What the linear and the nonlinear central-difference integrators share:
// the matrices K, M, C and the effective mass M_hat = c0 M + c1 C, the
// constants c0 = 1/dt^2, c1 = 1/(2 dt), c2 = 2/dt^2, c3 = dt^2/2, the
// previous displacement u_prev (written as restart state "u" with v_n, a_n)
// and the update of the state after a step.
class AnalysisDynamicCentralDifferencesBasis : public AnalysisDynamicBasis {
public:
    void define_EquationSystem() override;
    void compute_GlobalMatrices() override;
    // Creates the vectors (new_Vectors for an integrator's own), loads the
    // restart state or starts from rest, sets u_prev from the old state and
    // checks the time step against the stable limit (check_Stable_Step).
    void set_Initial_Conditions() override;

    // The stable limit 2/omega_max of the last check (0: none found, as for
    // a system without stiffness).
    double get_Stable_Step() const { return stable_step; }

protected:
    // assembly_label and assembly_matrices name the integrator and its
    // matrices in the assembly log lines.
    AnalysisDynamicCentralDifferencesBasis(int id, OutputBasis* output, Domain* domain, CompCase* comp_case,
                                           SolverLinBasis* solver, double start_time, double end_time,
                                           double time_step, bool damping, double A1, double A2, bool restart_run,
                                           bool restart_output, int restart_frequency, std::string restart_prefix,
                                           int restart_instances, const char* assembly_label,
                                           const char* assembly_matrices);

    std::vector<GlobalVectorBasis*> restart_State() override { return {u_prev, v_n, a_n}; }
    // The further work vectors of an integrator, created with the shared ones.
    virtual void new_Vectors() {}
    // u_prev := u_n - dt v_n + c3 a_n.
    void start_Previous();
    // A restart: u_prev := the record's u, u_n := u_prev + dt v_n + c3 a_n.
    void continue_Previous();
    // a_n, v_n by central differences from u_prev, u_n, u; then u_prev := u_n,
    // u_n := u. A new displacement that is not finite ends the run, naming
    // the time step as the likely cause.
    void shift_State();
    // Central differences are stable for dt <= 2/omega_max, omega_max the
    // highest eigenfrequency of K x = omega^2 M x with the supports in place
    // (with Rayleigh damping the limit stays the same, since the damping
    // acts through the effective mass). omega_max is estimated by power
    // iterations on M_hat^-1 K with the effective mass the steps solve with,
    // until the residual bound of the Rayleigh quotient is within a per cent
    // of it. The estimate never exceeds omega_max, so no stable step is
    // refused. A step above the limit ends the run before the first step; a
    // step within 5 % below it is warned of.
    void check_Stable_Step();
    // The fatal-error heading of the integrator ("Error in <class>::<where>:").
    std::string error_Heading(const char* where) const;

    double c[4] = {0, 0, 0, 0};
    GlobalMatrixBasis* K = nullptr;
    GlobalMatrixBasis* M = nullptr;
    GlobalMatrixBasis* M_hat = nullptr;
    GlobalMatrixBasis* C = nullptr;
    GlobalVectorBasis* u_prev = nullptr;
    GlobalVectorBasis* w = nullptr;

    double stable_step = 0.0;

private:
    const char* assembly_label;
    const char* assembly_matrices;
};

#endif
