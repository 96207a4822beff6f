#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBSBASIS_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBSBASIS_H

// Evaluation point of the NURBS response-surface materials: the strain it
// last saw and the curve or surface parameters found for it, so that the
// expensive parameter search runs only when the strain changes.
//
// A strain counts as unchanged when every entry differs from the stored one
// by a relative amount below 10 * 2^-52. A stored entry of 0.0 makes that
// quotient infinite or NaN, so such an entry always counts as changed.

#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "output/LogSinks.h"

#include <vector>

class EvalPtnonLinElastNurbsBasis : public EvalPtBasis {
public:
    // The relative change below which a strain counts as unchanged.
    static const double kStrainTolerance;

    EvalPtnonLinElastNurbsBasis(int id, int matMode, int workPair);
    ~EvalPtnonLinElastNurbsBasis() override;

    // Copies the strain (of the point's size) and clears the update flag.
    void set_Strain(const Vector& strain) override = 0;
    // One vector per parameter set, in the point's order.
    virtual void get_Nurbs_Parameters(std::vector<Vector>& parameters) const = 0;

    // True when the stored parameters belong to the stored strain.
    bool is_Param_Updated() const { return Updated; }
    void get_Strain(Vector& strain) const { strain = Strain; }

protected:
    // The common test of check_Update_Parameter: the size (else the run
    // ends), then the relative change of each entry in order.
    bool strain_Unchanged(const Vector& strain) const;
    // Copies the strain after checking its size; clears the update flag.
    void store_Strain(const Vector& strain);
    // Failure lines for OLVEX_FAIL_LINES.
    // "GL-Strain tensor does not match with the chosen material mode", " ".
    static olvex_log::Lines strain_Size_Lines();
    // The lines of a work pair other than 1 and 0.
    static olvex_log::Lines work_Pair_Lines();

    Vector Strain;
    double Tolerance;
    bool Updated;
};

#endif
