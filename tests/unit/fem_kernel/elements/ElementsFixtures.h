#ifndef OLVEX_TESTS_UNIT_ELEMENTS_ELEMENTSFIXTURES_H
#define OLVEX_TESTS_UNIT_ELEMENTS_ELEMENTSFIXTURES_H

// Stand-ins for the element framework tests: an element with three
// displacement DOFs per node whose matrices are given and whose load vectors
// come from the load objects, a condition that couples one DOF to several
// equations with weights, and a load curve that is linear in time (the
// recording matrix is the shared one).

#include "fem_kernel/bound_con/ElementLoadGeneralDead.h"
#include "fem_kernel/bound_con/ElementLoadGeneralPres.h"
#include "fem_kernel/bound_con/ElementLoadGeneralSnow.h"
#include "fem_kernel/bound_con/ElementLoadGeneralTemperature.h"
#include "fem_kernel/bound_con/LoadCurveBasis.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletBasis.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/eval_pt/EvalPtBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalMatrixBasis.h"
#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "support/ModelFixtures.h"

#include <string>
#include <utility>
#include <vector>

namespace elements_test {

// Element vectors of a load: the load's value times its direction at every
// node, plus a marker per load type in the last entry (1 snow, 10 dead,
// 100 pressure, 1000 temperature) so that sums show which loads took part.
class LoadedElement : public olvex_test::MatrixElement {
public:
    LoadedElement(int id, Part* part, const std::vector<Node*>& nodes, int discretization = 0, int prop_id = 0)
        : MatrixElement(id, part, nodes, {DISP_X, DISP_Y, DISP_Z}, 7, nullptr, prop_id) {
        discretization_type = discretization;
    }

    Matrix mass;
    Vector internal_forces;

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F, int) override {
        K = stiffness;
        M = mass;
        F = internal_forces;
    }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) override {
        K = stiffness;
        M = mass;
    }
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        K = stiffness;
        F = internal_forces;
    }
    void calc_And_Ass_Complete_Load(GlobalVectorBasis& F) override { calc_And_Ass_Element_Loads(F); }
    void calc_Load_Snow(ElementLoadBasis* load, Vector& f) override {
        directed(static_cast<ElementLoadGeneralSnow*>(load), f, 1.0);
    }
    void calc_Load_Dead(ElementLoadBasis* load, Vector& f) override {
        directed(static_cast<ElementLoadGeneralDead*>(load), f, 10.0);
    }
    void calc_Load_Pres(ElementLoadBasis* load, Vector& f) override {
        directed(static_cast<ElementLoadGeneralPres*>(load), f, 100.0);
    }
    void calc_Load_Temperature(ElementLoadBasis* load, Vector& f) override {
        Vector direction(3, 7.0);
        double value = 0.0;
        static_cast<ElementLoadGeneralTemperature*>(load)->get_Load_Values(direction, value);
        f = Vector(get_Nmb_Element_Dofs(), value);
        f(f.size() - 1) = 1000.0;
    }
    void set_Discretization_Type(int type) { discretization_type = type; }
    // Takes an evaluation point (owned by the caller) and sets the flag.
    void add_Eval_Pt(EvalPtBasis* point) {
        eval_pts.push_back(point);
        eval_pt_flag = true;
    }

private:
    void directed(ElementLoadGeneralDirected* load, Vector& f, double marker) {
        ElementLoadGeneralDirected::Vector3 direction;
        double value = 0.0;
        load->get_Load_Values(direction, value);
        f = Vector(get_Nmb_Element_Dofs(), 0.0);
        for (size_t i = 0; i + 1 < f.size(); ++i) f(i) = value * direction(i % 3);
        f(f.size() - 1) = marker;
    }
};

// Couples the DOFs it holds to given equations with given weights (no
// numbering of its own).
class WeightedCoupling : public BcDirichletBasis {
public:
    WeightedCoupling(Node* node, int dof_type, std::vector<int> equations, std::vector<double> weights)
        : node_(node), dof_type_(dof_type), eqns_(std::move(equations)), weights_(std::move(weights)) {}
    void activate_For(const CompCase* load_case) override { activate_On_Node(node_, {dof_type_}, nullptr, load_case); }
    void deactivate_Yourself() override { deactivate_On_Node(node_, {dof_type_}, nullptr); }
    void set_Equation_Nr(int&, Dof*) override {}
    void get_Eqn_Nr_And_Weight(Dof*, std::vector<int>& e, std::vector<double>& w) override {
        e = eqns_;
        w = weights_;
    }
    void store_Result_For_DOF(GlobalVectorBasis&, int) override {}
    double extract_Result_For_DOF(Dof*, GlobalVectorBasis&, int) override { return 0.0; }
    BcDirichletBasis* give_Copy(const std::vector<Node*>&) override { return nullptr; }
    bool set_Prescribed_Value(Dof*, int, double) override { return false; }
    bool get_Result_For_Dof(Dof*, int, double& out) override {
        out = 0.0;
        return true;
    }
    int get_Type() const override { return 3; }
    void assemble_DOF_Results_2_GlobalVector(GlobalVectorBasis&, int) override {}
    std::vector<Node*> get_Nodes() override { return {node_}; }
    void write_Restart_Data() override {}
    void dump_Restart_Data(RestartFile&) override {}

private:
    Node* node_;
    int dof_type_;
    std::vector<int> eqns_;
    std::vector<double> weights_;
};

// Registered positions and added values come in one-based.
using olvex_test::RecordingMatrix;

// factor(t) = slope * t.
class LinearCurve : public LoadCurveBasis {
public:
    explicit LinearCurve(double slope_value) : LoadCurveBasis(1), slope(slope_value) {}
    double calc_Factor(double t) override { return slope * t; }
    double slope;
};

using olvex_test::read_File;

}  // namespace elements_test

#endif
