#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBS2D_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVAL_NONLINELAST_EVALPTNONLINELASTNURBS2D_H

// Evaluation point of the plane response-surface material: the strain
// (E11, E22, E12), the parameter pairs (u, v) found on the S11 and S22
// surfaces and the parameter u found on the S12 curve.

#include "fem_kernel/eval_pt/eval_nonLinElast/EvalPtnonLinElastNurbsBasis.h"

class Nurbs1D;
class Nurbs2D;

class EvalPtnonLinElastNurbs2D : public EvalPtnonLinElastNurbsBasis {
public:
    EvalPtnonLinElastNurbs2D(int id, int matMode, int workPair);
    ~EvalPtnonLinElastNurbs2D() override;

    // Requires three entries.
    void set_Strain(const Vector& strain) override;
    // Three vectors: the S11 pair, the S22 pair, the S12 parameter.
    void get_Nurbs_Parameters(std::vector<Vector>& parameters) const override;
    // True when the strain equals the stored one within the tolerance,
    // compared E11, E22, E12 in turn. Work pair 0 only; a strain of another
    // size ends the run. Stores nothing.
    bool check_Update_Parameter(int workPair, Vector strain) const;
    // Searches the three parameter sets for the stored strain, each from
    // half the length of its parameter range(s); sets the flag. The strain
    // must have been renewed by set_Strain since the last search.
    void calc_Nurbs_Param(const Nurbs2D* s11, const Nurbs2D* s22, const Nurbs1D* s12, int maxIter,
                          double tolRel);

private:
    Vector S11_Param;
    Vector S22_Param;
    Vector S12_Param;
};

#endif
