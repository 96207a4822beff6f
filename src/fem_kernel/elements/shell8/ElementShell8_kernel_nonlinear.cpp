// The director shell in a displaced state: the initial-stress matrix for
// linear buckling, and the total-Lagrangian tangent stiffness and internal
// forces with assumed transverse shear strains and enhanced strains that
// are condensed at element level. The linear stiffness and mass run the same
// Gauss-point loop (integrate_Stiffness) on the undeformed state. A triangle
// with edge neighbours takes their smoothed membrane strain in each of these,
// over its own and its neighbours' opposite nodes.

#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"

#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace ublas = boost::numeric::ublas;

namespace {

double area_Element(const ElementShell8::Metrics& ref) {
    double an[3] = {ref.base[1][0] * ref.base[2][1] - ref.base[2][0] * ref.base[1][1],
                    ref.base[2][0] * ref.base[0][1] - ref.base[0][0] * ref.base[2][1],
                    ref.base[0][0] * ref.base[1][1] - ref.base[1][0] * ref.base[0][1]};
    return ElementShell8::s8unvc(an, 3);
}

// The current nodal arrays: the reference ones moved by the element DOFs u.
void displaced_Arrays(const ElementShell8::NodalArray X, const ElementShell8::NodalArray A3,
                      const ElementShell8::Vector& u, int n, ElementShell8::NodalArray x,
                      ElementShell8::NodalArray a3) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 9; ++k) {
            x[i][k] = X[i][k] + (k < n ? u(6 * k + i) : 0.0);
            a3[i][k] = A3[i][k] + (k < n ? u(6 * k + 3 + i) : 0.0);
        }
}

// A matrix of rows x cols zeros that keeps its storage where the size is
// unchanged (a fresh zero_matrix would allocate a temporary on every call).
void zero_Sized(ElementShell8::Matrix& A, int rows, int cols) {
    A.resize(static_cast<size_t>(rows), static_cast<size_t>(cols), false);
    std::fill(A.data().begin(), A.data().end(), 0.0);
}

// Reference and current mid-surface metrics at an in-plane point; returns
// the reference |a1 x a2|.
double plane_Metrics(const ElementShell8::NodalArray X, const ElementShell8::NodalArray A3,
                     const ElementShell8::NodalArray x, const ElementShell8::NodalArray a3, const double N[9],
                     const double dN[2][9], int n, ElementShell8::Metrics& ref, ElementShell8::Metrics& cur) {
    s8_midsurface_metrics(X, A3, N, dN, n, ref);
    s8_midsurface_metrics(x, a3, N, dN, n, cur);
    return area_Element(ref);
}

// Adds the membrane metric changes (g11, g12, g22) to the metric g.
void add_Membrane_Change(const double membrane[3], double g[3][3]) {
    g[0][0] += membrane[0];
    g[0][1] += membrane[1];
    g[1][0] = g[0][1];
    g[1][1] += membrane[2];
}

// The membrane metric change that puts the smoothed strain Es (rows E11,
// E12 eng., E22) in place of the element's own, `own` (same rows): g11 and
// g22 change by twice the strain, g12 by the engineering shear.
void smoothed_Membrane_Change(const double Es[3], const double own[3], double membrane[3]) {
    membrane[0] = 2.0 * (Es[0] - own[0]);
    membrane[1] = Es[1] - own[1];
    membrane[2] = 2.0 * (Es[2] - own[2]);
}

// The resultants of one point with its membrane rows (0, 1, 3) left out:
// the smoothed membrane strain brings its own initial-stress matrix.
void without_Membrane(const double res[12], double out[12]) {
    std::copy(res, res + 12, out);
    out[0] = out[1] = out[3] = 0.0;
}

// Integrates the material through the thickness at one in-plane point:
// adds the resultants res and the matrix D and, with `moments`, the
// thickness moments m0, m1, m2 of the point's mass. The current metric
// takes the assumed transverse shear of `ans` (or the plain one when null)
// and the enhanced strains `eps` (none when null). With `change` (the
// base-vector changes of the displacements; neither `ans` nor `eps`) the
// strains come from s8_point_metric_change. With `membrane` (changes of the
// metric components g11, g12, g22, constant through the thickness) the
// metric, or its change, takes them in addition: a smoothed membrane strain
// in place of the element's own.
void through_Thickness(ElementShell8& element, const ElementShell8::GaussPoints& gp,
                       const ElementShell8::NodalArray X, const ElementShell8::NodalArray A3, const double N[9],
                       const double dN[2][9], int n, double sdc, const ElementShell8::Metrics& ref,
                       const ElementShell8::Metrics& cur, double da, const ElementShell8::AnsData* ans,
                       const double frq[2], const double fsq[2], const double* eps, double D[12][12],
                       double res[12], double moments[3], std::optional<ElementShell8::Isotropic>& material,
                       const ElementShell8::Metrics* change = nullptr, const double* membrane = nullptr) {
    for (int lt = 0; lt < gp.nt; ++lt) {
        const double e3 = gp.t[lt], wt = gp.tw[lt];
        ElementShell8::Metrics Gp;
        s8_point_metrics(X, A3, e3, N, dN, n, sdc, Gp);
        double g[3][3], Ginv[3][3], ginv[3][3], detR = 0.0, detC = 0.0;
        if (ans)
            ElementShell8::s8_ans_point_metrics(Gp.metric, g, Ginv, ginv, detR, detC, cur, ref, *ans, frq, fsq, e3,
                                                sdc);
        else
            s8_point_metrics_current(Gp.metric, cur, ref, e3, sdc, g, Ginv, ginv, detR, detC);
        if (membrane) add_Membrane_Change(membrane, g);
        if (eps) detC = s8_enhanced_metric(g, eps, e3, sdc, ginv);
        const double wz = wt * detR / (da * sdc);
        double S[6], E[6], C[6][6];
        // The material is checked and asked at its first point, where the
        // point-wise forms would first ask it.
        if (!material) material = element.s8_material_constants();
        if (change) {
            double dg[3][3];
            s8_point_metric_change(ref, *change, e3, sdc, dg);
            if (membrane) add_Membrane_Change(membrane, dg);
            ElementShell8::s8tmat_deriv(dg, Ginv, *material, S, E, C);
        } else {
            ElementShell8::s8tmat(g, Gp.metric, Ginv, *material, S, E, C);
        }
        s8_thickness_integration(D, C, S, res, e3, wz, sdc);
        if (moments) {
            // A point moves by u + zeta w and weighs wt det_r / sdc per
            // unit of the in-plane weights.
            const double zeta = e3 / sdc;
            const double weight = wt * detR / sdc;
            moments[0] += weight;
            moments[1] += weight * zeta;
            moments[2] += weight * zeta * zeta;
        }
    }
}

}  // namespace

void ElementShell8::s8_element_displacements(Vector& u) const {
    u = ublas::zero_vector<double>(6 * nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) {
        double v[6];
        node_Results(nodes[k], v);
        for (int j = 0; j < 6; ++j) u(6 * k + j) = v[j];
    }
}

bool ElementShell8::turned_Inside_Out(std::string& what) {
    Vector u;
    s8_element_displacements(u);
    const int n = static_cast<int>(nodes.size());
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    NodalArray X, A3, x, a3;
    nodal_Arrays(X, A3, false, h);
    displaced_Arrays(X, A3, u, n, x, a3);
    bool turned = false;
    for_Each_Plane_Point(gp, n, [&](double r, double s, double, double, const double* N, const double (*dN)[9]) {
        if (turned) return;
        Metrics ref, cur;
        plane_Metrics(X, A3, x, a3, N, dN, n, ref, cur);
        const double g1[3] = {cur.base[0][0], cur.base[1][0], cur.base[2][0]};
        const double g2[3] = {cur.base[0][1], cur.base[1][1], cur.base[2][1]};
        const double d[3] = {cur.base[0][2], cur.base[1][2], cur.base[2][2]};
        const double normal[3] = {g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2],
                                  g1[0] * g2[1] - g1[1] * g2[0]};
        const double area = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double cosine = (normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2]) / (area * length);
        if (cosine > kDirectorTurnLimit) return;
        turned = true;
        what = olvex_log::format("Element %d (SHELL8) is turned inside out at the point (r, s) = (%g, %g): its "
                                 "director %s the current surface (cosine %.3g of its angle to the surface normal).",
                                 ID, r, s, cosine < -kDirectorTurnLimit ? "opposes" : "lies in", cosine);
    });
    return turned;
}

void ElementShell8::calc_Geo_Lin_Stiff_Geo(Matrix& K) {
    // Over the assembly nodes, as the linear stiffness.
    const Vector u = s8_assembly_displacements();
    const size_t nd = u.size();
    K = ublas::zero_matrix<double>(nd, nd);
    s8_Lin_Geo_Stiff_ublas(u, Vector(nd, 0.0), K);
}

void ElementShell8::calc_Geo_Lin_Stiff_Geo_Displ_Deriv(const std::vector<Vector>& phis,
                                                      std::vector<Vector>& derivatives) {
    const size_t nd = 6 * get_Nmb_Assembly_Nodes();
    derivatives.assign(phis.size(), Vector(nd, 0.0));
    // The stresses of K_G are those of the linear strain, linear in the
    // displacements: the derivative along DOF j is the form at the unit
    // displacement of j.
    Vector unit(nd, 0.0);
    Matrix K;
    for (size_t j = 0; j < nd; ++j) {
        unit(j) = 1.0;
        K = ublas::zero_matrix<double>(nd, nd);
        s8_Lin_Geo_Stiff_ublas(unit, Vector(nd, 0.0), K);
        unit(j) = 0.0;
        for (size_t i = 0; i < phis.size(); ++i)
            if (phis[i].size() == nd) derivatives[i](j) = ublas::inner_prod(phis[i], ublas::prod(K, phis[i]));
    }
}

void ElementShell8::calc_Geo_Nln_Stiff(Matrix& K, Vector& F_int) {
    // Over the assembly nodes, as the linear stiffness.
    const Vector u = s8_assembly_displacements();
    const size_t nd = u.size();
    K = ublas::zero_matrix<double>(nd, nd);
    F_int = ublas::zero_vector<double>(nd);
    const std::vector<int> counts = eas_Counts();
    const int nhyb = std::accumulate(counts.begin(), counts.end(), 0);
    Matrix mass;
    s8_eas_restore_alpha(nhyb);
    s8_nlnstiffmass_ublas(u, Vector(nd, 0.0), K, mass, F_int, false, true);
    s8_eas_store_alpha(nhyb);
}

void ElementShell8::s8_Lin_Geo_Stiff_ublas(const Vector& u, const Vector&, Matrix& K) {
    const int n = static_cast<int>(nodes.size());
    // A triangle with neighbours, given u over the assembly DOFs: the
    // pre-load stresses of the smoothed linear membrane strain, and that
    // strain's initial-stress matrix over those DOFs (K sized so).
    thread_local SmoothingRows smoothed;
    const bool smoothing = smoothing_State(u, smoothed);
    double domain_resultants[3][3] = {};
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    const double sdc = property->get_SDC();
    if (sdc == 0.0) rError("Cannot get data sdc");
    NodalArray X, A3, x, a3, du = {}, dw = {};
    nodal_Arrays(X, A3, false, h);
    displaced_Arrays(X, A3, u, n, x, a3);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < n; ++k) {
            du[i][k] = u(6 * k + i);
            dw[i][k] = u(6 * k + 3 + i);
        }
    std::optional<Isotropic> material;
    for_Each_Plane_Point(gp, n, [&](double r, double s, double wr, double ws, const double* N,
                                    const double (*dN)[9]) {
        double res[12] = {};
        double D[12][12] = {};
        Metrics ref, cur, change;
        const double da = plane_Metrics(X, A3, x, a3, N, dN, n, ref, cur);
        check_Reference_Point(da, ref.det, r, s);
        s8_midsurface_metrics_variation(du, dw, N, dN, n, ref, change);
        // The linear membrane strain of the change: A1.d1, A1.d2 + d1.A2,
        // A2.d2 of the mid-surface bases A and their changes d.
        double membrane[3];
        if (smoothing) {
            double own[3] = {0.0, 0.0, 0.0}, Es[3];
            for (int i = 0; i < 3; ++i) {
                own[0] += ref.base[i][0] * change.base[i][0];
                own[1] += ref.base[i][0] * change.base[i][1] + change.base[i][0] * ref.base[i][1];
                own[2] += ref.base[i][1] * change.base[i][1];
            }
            smoothed.linear_Strain(r, s, u, Es);
            smoothed_Membrane_Change(Es, own, membrane);
        }
        through_Thickness(*this, gp, X, A3, N, dN, n, sdc, ref, cur, da, nullptr, nullptr, nullptr, nullptr, D, res,
                          nullptr, material, &change, smoothing ? membrane : nullptr);
        const double w = wr * ws * da;
        if (smoothing) {
            // The membrane rows' share goes to the edge domains.
            const double Nm[3] = {res[0], res[1], res[3]};
            s8_smoothing_domain_resultants(r, s, w, Nm, domain_resultants);
            double rest[12];
            without_Membrane(res, rest);
            s8_initial_stress_stiffness(K, rest, N, dN, 6, n, w);
        } else {
            s8_initial_stress_stiffness(K, res, N, dN, 6, n, w);
        }
    });
    if (smoothing) smoothed.add_Initial_Stress(domain_resultants, K);
    s8_symmetrize(K);
}

void ElementShell8::integrate_Stiffness(const char* ans_message, const GaussPoints& gp, const NodalArray X,
                                        const NodalArray A3, const NodalArray x, const NodalArray a3,
                                        const std::vector<int>& counts, int nhyb, const double* alpha, double rho,
                                        bool with_mass, Matrix& K, Matrix& Mass, Vector* f, Matrix& Kad, Matrix& Kaa,
                                        Vector& Ra, const SmoothingRows* smoothed) {
    const int n = static_cast<int>(nodes.size());
    const int nd = 6 * n;
    // The DOFs of B, K and Kad: the assembly nodes' with smoothed membrane
    // rows, else the own nodes'.
    const int nb = smoothed ? smoothed->dofs : nd;
    const double sdc = property->get_SDC();
    const int ans_type = property->get_ANS_Type();
    if (ans_type < 0 && ans_message) rError("%s", ans_message);
    const bool ans_on = ans_On() && (n == 4 || n == 3);
    AnsData ans;
    if (ans_on) s8_ans_sampling_metrics(ans, n, ans_type, X, A3, x, a3);
    const int nsansq = ans_on ? ans.nsansq : 0;
    // The current metrics of an undeformed state (the linear stiffness and
    // mass) are the reference ones, bit for bit: made once.
    const bool undeformed = s8_same_nodal_arrays(X, x) && s8_same_nodal_arrays(A3, a3);

    // Work arrays kept from element to element (the assembly asks for every
    // element in turn): sized and zeroed here as fresh ones would be.
    thread_local Matrix M, P, B;
    Metrics centre;
    if (nhyb > 0) {
        // The element centre: (0, 0) of the quadrilateral, the centroid of
        // the triangle.
        const double c0 = n == 3 ? 1.0 / 3.0 : 0.0;
        double N0[9], dN0[2][9];
        s8_shapefunctions(N0, dN0, c0, c0, n, 1);
        s8_point_metrics(X, A3, 0.0, N0, dN0, n, sdc, centre);
        zero_Sized(M, 12, nhyb);
        zero_Sized(P, 12, nhyb);
        zero_Sized(Kad, nhyb, nb);
        zero_Sized(Kaa, nhyb, nhyb);
        Ra.resize(static_cast<size_t>(nhyb), false);
        std::fill(Ra.begin(), Ra.end(), 0.0);
    }
    zero_Sized(B, 12, nb);
    std::optional<Isotropic> material;
    // Row k of P: its modes with a nonzero entry, row_modes[k nhyb ...].
    thread_local std::vector<int> row_modes;
    row_modes.resize(12 * static_cast<size_t>(std::max(nhyb, 0)));
    int row_count[12] = {};
    // The smoothed membrane rows' resultants of the three edge domains.
    double domain_resultants[3][3] = {};
    for_Each_Plane_Point(gp, n, [&](double r, double s, double wr, double ws, const double* N,
                                    const double (*dN)[9]) {
        double frq[2] = {0, 0}, fsq[2] = {0, 0};
        if (ans_on) s8_ans_interpolation(frq, fsq, r, s, n, nsansq);

        double D[12][12] = {};
        double res[12] = {};
        double moments[3] = {0.0, 0.0, 0.0};
        Metrics ref, cur;
        double da;
        if (undeformed) {
            s8_midsurface_metrics(X, A3, N, dN, n, ref);
            cur = ref;
            da = area_Element(ref);
        } else {
            da = plane_Metrics(X, A3, x, a3, N, dN, n, ref, cur);
        }
        check_Reference_Point(da, ref.det, r, s);

        // Enhanced strains eps = P alpha in the twelve strain rows.
        double eps[12] = {};
        if (nhyb > 0) {
            s8eas(nhyb, r, s, n, counts, M, triangle_Thickness());
            s8_eas_transform(M, P, ref, centre, nhyb);
            if (counts.size() == 6) s8_bubble_strains(P, r, s, ref, centre, ans);
            if (alpha)
                for (int i = 0; i < 12; ++i)
                    for (int a = 0; a < nhyb; ++a) eps[i] += P(i, a) * alpha[a];
        }
        s8_strain_operator(B, N, dN, n, 6, cur, nsansq);
        if (ans_on) s8_ans_shear_operator(B, frq, fsq, ans, n);
        // The smoothed membrane strain of the state in place of the
        // element's own (E11 = (a1.a1 - A1.A1) / 2, E12 = a1.a2 - A1.A2,
        // E22 = (a2.a2 - A2.A2) / 2 of its mid-surface); the undeformed state
        // has neither.
        double membrane[3] = {0.0, 0.0, 0.0};
        bool membrane_on = false;
        if (smoothed) {
            smoothed->fill(r, s, B);
            double Es[3];
            s8_smoothed_membrane_at(smoothed->membrane, r, s, Es, nullptr);
            const double own[3] = {0.5 * (cur.metric[0][0] - ref.metric[0][0]), cur.metric[0][1] - ref.metric[0][1],
                                   0.5 * (cur.metric[1][1] - ref.metric[1][1])};
            smoothed_Membrane_Change(Es, own, membrane);
            membrane_on = membrane[0] != 0.0 || membrane[1] != 0.0 || membrane[2] != 0.0;
        }

        through_Thickness(*this, gp, X, A3, N, dN, n, sdc, ref, cur, da, ans_on ? &ans : nullptr, frq, fsq,
                          nhyb > 0 && alpha ? eps : nullptr, D, res, with_mass ? moments : nullptr, material, nullptr,
                          membrane_on ? membrane : nullptr);
        const double w = wr * ws * da;
        s8_add_btdb(K, B, D, w);
        // A point without stress resultants (the undeformed state of the
        // linear stiffness) has no initial-stress stiffness: its terms would
        // all be zeros, and K, whose sums start at +0.0, holds no -0.0 that
        // adding a zero could change.
        if (std::any_of(std::begin(res), std::end(res), [](double v) { return v != 0.0; })) {
            // The smoothed membrane rows' share goes to the edge domains.
            double own_res[12];
            if (smoothed) {
                const double Nm[3] = {res[0], res[1], res[3]};
                s8_smoothing_domain_resultants(r, s, w, Nm, domain_resultants);
                without_Membrane(res, own_res);
            }
            const double* rest = smoothed ? own_res : res;
            if (ans_on)
                s8_ans_initial_stress_stiffness(K, rest, N, dN, n, w, frq, fsq, ans, true);
            else
                s8_initial_stress_stiffness(K, rest, N, dN, 6, n, w);
        }
        if (f)
            for (int j = 0; j < nb; ++j) {
                double v = 0.0;
                for (int k = 0; k < 12; ++k) v += B(k, j) * res[k];
                (*f)(j) += w * v;
            }
        if (with_mass)
            s8_mass_matrix(N, Mass, n, 6, rho * wr * ws * moments[0], rho * wr * ws * moments[2],
                           rho * wr * ws * moments[1]);

        if (nhyb > 0) {
            // The modes (columns) of each strain row where P is not zero.
            for (int k = 0; k < 12; ++k) {
                row_count[k] = 0;
                for (int j = 0; j < nhyb; ++j)
                    if (P(k, j) != 0.0) row_modes[static_cast<size_t>(k * nhyb + row_count[k]++)] = j;
            }
            // Kad += w P^T (D B), Kaa += w P^T (D P), Ra += w P^T n, with
            // the rows of P^T D formed once. A mode strains a few of the
            // twelve rows: the sums run over those (in ascending order, as
            // over all twelve; the zero terms left out add nothing to sums
            // that start at +0.0).
            for (int a = 0; a < nhyb; ++a) {
                int strained[12];
                double p[12];
                int rows = 0;
                for (int i = 0; i < 12; ++i)
                    if (P(i, a) != 0.0) {
                        strained[rows] = i;
                        p[rows++] = P(i, a);
                    }
                double PD[12];
                for (int k = 0; k < 12; ++k) {
                    double v = 0.0;
                    for (int t = 0; t < rows; ++t) v += p[t] * D[strained[t]][k];
                    PD[k] = w * v;
                }
                // Row a of Kad gains PD[k] B(k, .) for k = 0 ... 11 in turn
                // (zero PD[k] skipped), row a of Kaa PD[k] P(k, .).
                double coef[12];
                const double* b_rows[12];
                size_t terms = 0;
                for (int k = 0; k < 12; ++k) {
                    if (PD[k] == 0.0) continue;
                    coef[terms] = PD[k];
                    b_rows[terms++] = &B.data()[static_cast<size_t>(k) * nb];
                    // Kaa, zeroed at the start, gains nothing from P's zeros.
                    for (int t = 0; t < row_count[k]; ++t) {
                        const int j = row_modes[static_cast<size_t>(k * nhyb + t)];
                        Kaa(a, j) += PD[k] * P(k, j);
                    }
                }
                double* kad_row = &Kad.data()[static_cast<size_t>(a) * nb];
                s8_sum_rows(kad_row, kad_row, coef, b_rows, terms, static_cast<size_t>(nb));
                for (int t = 0; t < rows; ++t) Ra(a) += w * p[t] * res[strained[t]];
            }
        }
    });
    if (smoothed &&
        std::any_of(&domain_resultants[0][0], &domain_resultants[0][0] + 9, [](double v) { return v != 0.0; }))
        smoothed->add_Initial_Stress(domain_resultants, K);
}

// ------------------------------------------------ smoothed membrane strain

namespace {

// The entries of an element vector over the assembly DOFs in the node set's
// order (kS8SmoothDofs entries; absent slots zero).
void node_Set_Vector(const int column[kS8SmoothNodes], const ElementShell8::Vector& u, double v[kS8SmoothDofs]) {
    std::fill(v, v + kS8SmoothDofs, 0.0);
    for (int slot = 0; slot < kS8SmoothNodes; ++slot) {
        if (column[slot] < 0) continue;
        for (int i = 0; i < 6; ++i) v[6 * slot + i] = u(static_cast<size_t>(column[slot] + i));
    }
}

}  // namespace

void ElementShell8::SmoothingRows::at_Displacements(const Vector& u) {
    double v[kS8SmoothDofs];
    node_Set_Vector(column, u, v);
    s8_smoothed_membrane_domains(geometry, v, true, membrane);
}

void ElementShell8::SmoothingRows::linear_Strain(double r, double s, const Vector& u, double E[3]) const {
    double v[kS8SmoothDofs], Bs[3][kS8SmoothDofs];
    node_Set_Vector(column, u, v);
    s8_smoothed_membrane_at(membrane, r, s, E, Bs);
    for (int row = 0; row < 3; ++row) {
        E[row] = 0.0;
        for (int j = 0; j < kS8SmoothDofs; ++j) E[row] += Bs[row][j] * v[j];
    }
}

void ElementShell8::SmoothingRows::add_Initial_Stress(const double n[3][3], Matrix& K) const {
    double G[kS8SmoothNodes][kS8SmoothNodes] = {};
    s8_smoothed_membrane_initial_stress(geometry, n, G);
    // G[I][J] times the identity in the displacement block of the pair.
    for (int I = 0; I < kS8SmoothNodes; ++I) {
        if (column[I] < 0) continue;
        for (int J = 0; J < kS8SmoothNodes; ++J) {
            if (column[J] < 0 || G[I][J] == 0.0) continue;
            for (int i = 0; i < 3; ++i)
                K(static_cast<size_t>(column[I] + i), static_cast<size_t>(column[J] + i)) += G[I][J];
        }
    }
}

bool ElementShell8::smoothing_State(const Vector& u, SmoothingRows& rows) const {
    // u over the assembly DOFs says the caller works over them; an element
    // vector over the own nodes keeps the plain element.
    if (!triangle_Thickness() || !smoothing_On() || u.size() == 6 * nodes.size()) return false;
    return smoothing_Reference(rows) && static_cast<size_t>(rows.dofs) == u.size();
}

ElementShell8::Vector ElementShell8::s8_assembly_displacements() {
    if (get_Support_Nodes().empty()) {
        Vector u;
        s8_element_displacements(u);
        return u;
    }
    return get_Own_Dof_Results(1);
}

void ElementShell8::s8_nlnstiffmass_ublas(const Vector& u, const Vector& increment, Matrix& K, Matrix& Mass,
                                          Vector& f, bool with_mass, bool with_forces) {
    const int n = static_cast<int>(nodes.size());
    // A triangle with neighbours, given u over the assembly DOFs, takes the
    // smoothed membrane strain of the state: K, f and the coupling of the
    // enhanced parameters span those DOFs (the caller sizes K and f so).
    thread_local SmoothingRows smoothed;
    const bool smoothing = smoothing_State(u, smoothed);
    if (smoothing) smoothed.at_Displacements(u);
    const int nd = smoothing ? smoothed.dofs : 6 * n;
    const std::vector<int> counts = eas_Counts();
    const int nhyb = std::accumulate(counts.begin(), counts.end(), 0);

    // Newton update of the enhanced parameters with the data of the previous
    // call: alpha -= Kaa^-1 (Kad increment + Ra).
    std::vector<double> alpha;
    if (nhyb > 0) {
        if (!eas_State() || eas_data->alpha.size() != static_cast<size_t>(nhyb) ||
            eas_data->eas_coupling.size() != static_cast<size_t>(nhyb)) {
            OLVEX_FAIL_LINES("Error in ElementShell8::s8_nlnstiffmass_ublas:", "s8_nlnstiffmass:Missing data");
        }
        std::vector<double> t(static_cast<size_t>(nhyb), 0.0);
        // The coupling of the previous call spans the same DOFs as this one;
        // the state made before the first call holds zeros over the own
        // nodes only: widened with zeros.
        if (eas_data->eas_coupling[0].size() != static_cast<size_t>(nd))
            s8_resize_matrix(eas_data->eas_coupling, nhyb, nd);
        const std::vector<double> inc(increment.begin(),
                                      increment.begin() + static_cast<long>(std::min<size_t>(increment.size(), nd)));
        s8_matvec(t, eas_data->eas_coupling, inc, 1.0, true);
        for (int a = 0; a < nhyb; ++a) t[a] += eas_data->eas_residual[a];
        s8_matvec(eas_data->alpha, eas_data->eas_inverse, t, -1.0, false);
        alpha = eas_data->alpha;
    }

    const double sdc = property->get_SDC();
    if (sdc == 0.0) OLVEX_FAIL_LINES("Error in ElementShell8::s8_nlnstiffmass_ublas:", "Cannot get data sdc");
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    const double rho = with_mass ? material->get_Eng_Constant("Rho") : 0.0;
    NodalArray X, A3, x, a3;
    nodal_Arrays(X, A3, false, h);
    displaced_Arrays(X, A3, u, n, x, a3);

    Matrix Kad, Kaa;
    Vector Ra;
    integrate_Stiffness("s8_nlnstiffmass:Cannot get data ans", gp, X, A3, x, a3, counts, nhyb, alpha.data(), rho,
                        with_mass, K, Mass, with_forces ? &f : nullptr, Kad, Kaa, Ra, smoothing ? &smoothed : nullptr);

    if (nhyb > 0) {
        // Condensation: K -= Kad^T Kaa^-1 Kad, f -= Kad^T Kaa^-1 Ra; the data
        // of this state are kept for the next update of alpha.
        const Matrix Kinv = s8_eas_inverse(Kaa);
        const Matrix Tt = ublas::prod(ublas::trans(Kad), Kinv);
        K -= ublas::prod(Tt, Kad);
        if (with_forces) f -= ublas::prod(Tt, Ra);
        s8_resize_matrix(eas_data->eas_inverse, nhyb, nhyb);
        s8_resize_matrix(eas_data->eas_coupling, nhyb, nd);
        eas_data->eas_residual.assign(static_cast<size_t>(nhyb), 0.0);
        for (int a = 0; a < nhyb; ++a) {
            for (int b = 0; b < nhyb; ++b) eas_data->eas_inverse[a][b] = Kinv(a, b);
            for (int j = 0; j < nd; ++j) eas_data->eas_coupling[a][j] = Kad(a, j);
            eas_data->eas_residual[a] = Ra(a);
        }
    }
    s8_symmetrize(K);
}

std::vector<double> ElementShell8::s8_eas_parameters(const Vector& u, bool linear, Matrix* sensitivity,
                                                     const SmoothingRows* smoothed) {
    const std::vector<int> counts = eas_Counts();
    const int nhyb = std::accumulate(counts.begin(), counts.end(), 0);
    if (nhyb <= 0) return {};
    const int n = static_cast<int>(nodes.size());
    // The smoothed membrane rows couple the assembly DOFs: on the linear
    // path the caller's rows of the undeformed state; otherwise, for a
    // triangle with neighbours given u over the assembly DOFs, the rows at
    // u, as the nonlinear stiffness takes them, so that the parameters are
    // those of the state the analysis reached.
    thread_local SmoothingRows displaced;
    if (!linear) {
        smoothed = nullptr;
        if (smoothing_State(u, displaced)) {
            displaced.at_Displacements(u);
            smoothed = &displaced;
        }
    }
    const int nd = smoothed ? smoothed->dofs : 6 * n;
    GaussPoints gp;
    s8_integration_points(gp);
    double h[9];
    s8_nodal_thickness(h);
    NodalArray X, A3, x, a3;
    nodal_Arrays(X, A3, false, h);
    // Linear path: the undeformed element, whose equation Kaa alpha + Kad u
    // = 0 is solved in one go; otherwise the displaced element, whose
    // residual Ra(alpha) is driven to zero by Newton passes from the kept
    // parameters (it is linear in alpha: the second pass only confirms).
    displaced_Arrays(X, A3, linear ? Vector(6 * n, 0.0) : u, n, x, a3);
    std::vector<double> alpha(static_cast<size_t>(nhyb), 0.0);
    // A state not made yet holds zeros, as the start alpha.
    if (!linear && eas_data && eas_data->alpha_stored.size() == alpha.size()) alpha = eas_data->alpha_stored;
    Matrix K(nd, nd), mass, Kad, Kaa;
    Vector Ra;
    Matrix Kinv;
    const int max_passes = linear ? 1 : 5;
    for (int pass = 0; pass < max_passes; ++pass) {
        K = ublas::zero_matrix<double>(nd, nd);
        integrate_Stiffness(nullptr, gp, X, A3, x, a3, counts, nhyb, linear ? nullptr : alpha.data(), 0.0, false, K,
                            mass, nullptr, Kad, Kaa, Ra, smoothed);
        Kinv = s8_eas_inverse(Kaa);
        const Vector rhs = linear ? Vector(ublas::prod(Kad, u)) : Ra;
        const Vector delta = ublas::prod(Kinv, rhs);
        double change = 0.0, size = 0.0;
        for (int a = 0; a < nhyb; ++a) {
            alpha[a] -= delta(a);
            change = std::max(change, std::fabs(delta(a)));
            size = std::max(size, std::fabs(alpha[a]));
        }
        if (change <= 1e-10 * size) break;
    }
    if (sensitivity) *sensitivity = -ublas::prod(Kinv, Kad);
    return alpha;
}

void ElementShell8::s8_eas_thickness_row(double r, double s, double zeta, std::vector<double>& row) const {
    const std::vector<int> counts = eas_Counts();
    const int nhyb = std::accumulate(counts.begin(), counts.end(), 0);
    row.assign(static_cast<size_t>(std::max(nhyb, 0)), 0.0);
    if (nhyb <= 0) return;
    Matrix M = ublas::zero_matrix<double>(12, nhyb);
    s8eas(nhyb, r, s, static_cast<int>(nodes.size()), counts, M, triangle_Thickness());
    // The transformation to the Gauss point leaves the thickness rows 5 and
    // 11 as they are. Their strain E33 + z E33l (z = zeta / sdc) lives on the
    // base with the scaled director (h/2) sdc D; on the unscaled base of the
    // stress routines it is divided by sdc^2.
    const double sdc = property->get_SDC();
    for (int a = 0; a < nhyb; ++a) row[a] = (M(5, a) + zeta / sdc * M(11, a)) / (sdc * sdc);
}
