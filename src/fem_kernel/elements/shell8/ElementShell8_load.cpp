// Surface loads of the director shell (pressure, snow, dead load) on the
// reference geometry, and the director forces of a nodal moment.

#include "fem_kernel/elements/shell8/ElementShell8.h"

#include "fem_kernel/bound_con/ElementLoadGeneralBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <cmath>

namespace {

// The element vector of a directed element load; `caller` names the
// operation in the message of a load of another kind.
void directed_Load_Vector(ElementShell8& element, ElementLoadBasis* load, const char* caller,
                          ElementShell8::Vector& f) {
    auto* directed = dynamic_cast<ElementLoadGeneralDirected*>(load);
    if (!directed) {
        OLVEX_FAIL_LINES(olvex_log::format("Error in ElementShell8::%s:", caller),
                         "The load is not a directed element load (dead, pressure or snow). Exit!");
    }
    ElementShell8::Vector3 d;
    double value = 0.0;
    directed->get_Load_Values(d, value);
    element.calc_Load(load->get_Load_Type(), d, value, f);
}

}  // namespace

void ElementShell8::calc_Load_Pres(ElementLoadBasis* load, Vector& f) {
    directed_Load_Vector(*this, load, "calc_Load_Pres", f);
}

void ElementShell8::calc_Load_Snow(ElementLoadBasis* load, Vector& f) {
    directed_Load_Vector(*this, load, "calc_Load_Snow", f);
}

void ElementShell8::calc_Load_Dead(ElementLoadBasis* load, Vector& f) {
    directed_Load_Vector(*this, load, "calc_Load_Dead", f);
}

void ElementShell8::calc_Load(int kind, const Vector3& direction, double value, Vector& f) {
    const int n = static_cast<int>(nodes.size());
    f = boost::numeric::ublas::zero_vector<double>(6 * n);
    double work[6][9] = {};
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    NodalArray X, D;
    s8_node_coordinates(X);
    s8_node_directors(D);
    for_Each_Plane_Point(gp, n, [&](double, double, double wr, double ws, const double* N,
                                    const double (*dN)[9]) {
        double hp = 0.0;
        for (int k = 0; k < n; ++k) hp += N[k] * h[k];
        double J[3][3], det = 0.0, area = 0.0;
        s8_jaco(N, dN, X, D, 0.0, n, J, det, area);
        s8loadgaussianpoint(work, hp, wr * ws, J, N, n, kind, direction, value);
    });
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < 6; ++j) f(6 * k + j) += work[j][k];
    if (kind != 0 && kind != 1 && kind != 2) rError("Unknown type of SurfaceNeumann condition");
}

void ElementShell8::s8loadgaussianpoint(double work[6][9], double h, double w, const double J[3][3], const double N[9],
                                        int node_count, int kind, const Vector3& d, double value) {
    const double g1[3] = {J[0][0], J[0][1], J[0][2]};
    const double g2[3] = {J[1][0], J[1][1], J[1][2]};
    const double an[3] = {g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2], g1[0] * g2[1] - g1[1] * g2[0]};
    const double area = std::sqrt(an[0] * an[0] + an[1] * an[1] + an[2] * an[2]);
    double p[3] = {0.0, 0.0, 0.0};
    if (kind == 0) {
        // Snow: along the direction, on the area projected normal to it,
        // whatever the orientation of the element's numbering.
        const double length = std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2));
        const double projected = std::fabs(d(0) * an[0] + d(1) * an[1] + d(2) * an[2]) / length;
        for (int j = 0; j < 3; ++j) p[j] = w * value * projected * d(j) / length;
    } else if (kind == 1) {
        const double rho = material->get_Eng_Constant("Rho");
        for (int j = 0; j < 3; ++j) p[j] = w * value * rho * h * area * d(j);
    } else if (kind == 2) {
        // A traction in the element frame: along g1, along g2 and along the normal g1 x g2.
        const double l1 = std::sqrt(g1[0] * g1[0] + g1[1] * g1[1] + g1[2] * g1[2]);
        const double l2 = std::sqrt(g2[0] * g2[0] + g2[1] * g2[1] + g2[2] * g2[2]);
        for (int j = 0; j < 3; ++j) {
            if (d(0) != 0.0) p[j] += d(0) * area * g1[j] / l1;
            if (d(1) != 0.0) p[j] += d(1) * area * g2[j] / l2;
            if (d(2) != 0.0) p[j] += d(2) * an[j];
            p[j] *= w * value;
        }
    } else {
        rError("Unknown type of SurfaceNeumann load");
        return;
    }
    for (int k = 0; k < node_count; ++k)
        for (int j = 0; j < 3; ++j) work[j][k] += p[j] * N[k];
}

bool ElementShell8::comp_Moment_Load(const Vector3& m, double factor, Node* node, Vector3& forces) {
    const Vector3 D = node->get_Director();
    rWarning("ElementShell8::comp_Moment_Load: I guess that the actual director should be used here!");
    double h = 0.0;
    Node::Vector v;
    if (node->get_Node_Vector(NODAL_THICKNESS, v) && v.size() > 0)
        h = v(0);
    else
        h = property->get_thickness();
    // The director DOFs are changes of the scaled director (h/2) sdc D: a
    // moment m does the work of the forces (m x D) / ((h/2) sdc) on them.
    forces = factor * cross_product(m, D) / (0.5 * h * property->get_SDC());
    return true;
}

void ElementShell8::calc_Load_Temperature(ElementLoadBasis*, Vector&) {
    OLVEX_FAIL_LINES("Error in ElementShell8::calc_Load_Temperature:", "ElementShell8::calc_Load_Temperature:",
                     "Load-type is not available yet.");
}
