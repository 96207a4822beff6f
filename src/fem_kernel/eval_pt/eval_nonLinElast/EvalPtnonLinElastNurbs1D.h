#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBS1D_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBS1D_H

// Evaluation point of the one-dimensional response-surface material: one
// strain entry and the parameter u of the stress-strain curve found for it.

#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbsBasis.h"

class Nurbs1D;

class EvalPtnonLinElastNurbs1D : public EvalPtnonLinElastNurbsBasis {
public:
    EvalPtnonLinElastNurbs1D(int id, int matMode, int workPair);
    ~EvalPtnonLinElastNurbs1D() override;

    // Requires one entry.
    void set_Strain(const Vector& strain) override;
    // One vector holding u.
    void get_Nurbs_Parameters(std::vector<Vector>& parameters) const override;
    // True when the strain equals the stored one within the tolerance. Work
    // pair 0 only; a strain of another size ends the run. Stores nothing.
    bool check_Update_Parameter(int workPair, Vector strain) const;
    // Searches u at which the curve's first coordinate equals the stored
    // strain, from the lower end of the parameter range; sets the flag.
    void calc_Nurbs_Param(const Nurbs1D* curve, int maxIter, double tolRel);

private:
    double U;
};

#endif
