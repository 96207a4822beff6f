/*
 * Holds two sets of plastic state for one point: the current values, each written by its own
 * setter, and the converged pair, which set_Plastic_variables replaces together. Nothing here
 * moves current values into the converged pair; the caller passes in what it wants committed. Each
 * incoming vector goes through copy_Three, which checks its size before touching the target.
 */
#include "fem_kernel/eval_pt/eval_LinInelast/EvalPtElastoplastic.h"

#include "output/LogSinks.h"

EvalPtElastoplastic::EvalPtElastoplastic(int id, int matMode, int workPair)
    : EvalPtLinInelastBasis(id, matMode, workPair) {
    // The base class leaves these vectors empty. They need their three entries before a setter
    // runs, because copy_Three writes by index and does not resize its target.
    Strain = Vector(3, 0.0);
    Plastic_Strain = Vector(3, 0.0);
    Converged_Plastic_Strain = Vector(3, 0.0);
    // The scalars start just above zero, not at zero.
    Plastic_Multiplier = 1e-14;
    Equivalent_Plastic_Strain = 1e-14;
    Converged_Equivalent_Plastic_Strain = 1e-14;
}

EvalPtElastoplastic::~EvalPtElastoplastic() {}

void EvalPtElastoplastic::copy_Three(const Vector& source, Vector& target) {
    if (source.size() != 3)
        OLVEX_FAIL_LINES("Error in EvalPtElastoplastic::copy_Three:",
                         "GL-Strain tensor does not match with the chosen material mode", " ");
    if (&source == &target) return;
    for (size_t i = 0; i < 3; ++i) target(i) = source(i);
}

void EvalPtElastoplastic::set_Strain(const Vector& strain) {
    copy_Three(strain, Strain);
}

void EvalPtElastoplastic::set_Plastic_Strain(const Vector& plasticStrain) {
    copy_Three(plasticStrain, Plastic_Strain);
}

void EvalPtElastoplastic::set_Plastic_Multiplier(double plasticMultiplier) {
    Plastic_Multiplier = plasticMultiplier;
}

void EvalPtElastoplastic::set_Equivalent_Plastic_Strain(double equivalentPlasticStrain) {
    Equivalent_Plastic_Strain = equivalentPlasticStrain;
}

void EvalPtElastoplastic::set_Plastic_variables(const Vector& plasticStrain,
                                                double equivalentPlasticStrain) {
    // The size check comes first, so a wrong vector ends the run before either converged value
    // changes. The current plastic strain and its scalar stay as they are.
    copy_Three(plasticStrain, Converged_Plastic_Strain);
    Converged_Equivalent_Plastic_Strain = equivalentPlasticStrain;
}

void EvalPtElastoplastic::get_Strain(Vector& strain) const {
    if (&strain != &Strain) strain = Strain;
}

void EvalPtElastoplastic::get_Plastic_Strain(Vector& plasticStrain) const {
    if (&plasticStrain != &Plastic_Strain) plasticStrain = Plastic_Strain;
}

void EvalPtElastoplastic::get_Plastic_Multiplier(double& plasticMultiplier) const {
    plasticMultiplier = Plastic_Multiplier;
}

void EvalPtElastoplastic::get_Equivalent_Plastic_Strain(double& equivalentPlasticStrain) const {
    equivalentPlasticStrain = Equivalent_Plastic_Strain;
}

// Reads the committed pair, which can differ from the current values until the caller commits
// again.
void EvalPtElastoplastic::get_Plastic_variables(Vector& plasticStrain,
                                                double& equivalentPlasticStrain) const {
    if (&plasticStrain != &Converged_Plastic_Strain) plasticStrain = Converged_Plastic_Strain;
    equivalentPlasticStrain = Converged_Equivalent_Plastic_Strain;
}
