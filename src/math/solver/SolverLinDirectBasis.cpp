#include "math/solver/SolverLinDirectBasis.h"

#include "math/solver/EquationPlaces.h"
#include "output/LogSinks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

const double kEps = std::numeric_limits<double>::epsilon();

// hi + lo -= a x: the product exact (its rounding error by fma), the sum by
// the error-free transformation of two doubles.
inline void subtract_Product(double& hi, double& lo, double a, double x) {
    const double p = a * x;
    const double e = std::fma(a, x, -p);
    const double s = hi - p;
    const double back = s - hi;
    lo += (hi - (s - back)) + (-p - back) - e;
    hi = s;
}

// m = max(m, a) for a, m >= 0 or NaN; a NaN, once met, stays.
inline void keep_Larger(double& m, double a) {
    if (!(a <= m) && m == m) m = a;
}

// Component t of e_a x (x_j - x_i): the motion of the translation t of a
// node at x_j under a unit rotation about axis a through x_i.
inline double rotation_Lever(int a, int t, const double* x_i, const double* x_j) {
    if (a == t) return 0.0;
    const int b = 3 - a - t;
    const double d = x_j[b] - x_i[b];
    // e_a x e_b = e_t for (a, b, t) in cyclic order (x, y, z), else -e_t.
    return (a + 1) % 3 == b ? d : -d;
}

// Every entry (i, j) of the full matrix once, from its upper triangle.
template <class Visit>
void for_Each_Entry(const SolverLinDirectBasis::UpperColumns& K, Visit&& visit) {
    for (int j = 0; j < K.n; ++j)
        for (int p = K.Ap[j]; p < K.Ap[j + 1]; ++p) {
            const int i = K.Ai[p];
            if (i > j) continue;
            visit(static_cast<std::size_t>(i), static_cast<std::size_t>(j), K.Ax[p]);
            if (i != j) visit(static_cast<std::size_t>(j), static_cast<std::size_t>(i), K.Ax[p]);
        }
}

// The rigid rotation that fits z best at each row's node (3 i + a): the
// least-squares fit, over the translation columns of row i, of their motion
// relative to the translation of the row's node (own, as translation_Sums
// gives it; 0 where held) by a rotation about the axes through that node.
// Zero where the row's nodes do not determine it. `weighted` weighs each
// column by |K_ij|, so that the fit follows the stiff neighbours whose
// entries the misfit is multiplied by.
std::vector<double> local_Rotations(const SolverLinDirectBasis::UpperColumns& K, const std::vector<int>& type,
                                    const std::vector<int>& own, const std::vector<double>& place,
                                    const std::vector<double>& z, bool weighted = false) {
    const std::size_t n = static_cast<std::size_t>(K.n);
    std::vector<double> theta(3 * n, 0.0);
    if (place.size() != 3 * n) return theta;
    // Per row the normal equations G theta = b of the fit: the six entries
    // of the symmetric G, then the three of b.
    std::vector<double> normal(9 * n, 0.0);
    for_Each_Entry(K, [&](std::size_t i, std::size_t j, double entry) {
        const int t = type[j];
        if (t < 0 || type[i] < 0) return;
        const int ref = own[3 * i + static_cast<std::size_t>(t)];
        const double w = z[j] - (ref >= 0 ? z[static_cast<std::size_t>(ref)] : 0.0);
        const double weight = weighted ? std::fabs(entry) : 1.0;
        double g[3];
        for (int a = 0; a < 3; ++a) g[a] = rotation_Lever(a, t, &place[3 * i], &place[3 * j]);
        double* m = &normal[9 * i];
        m[0] += weight * g[0] * g[0];
        m[1] += weight * g[0] * g[1];
        m[2] += weight * g[0] * g[2];
        m[3] += weight * g[1] * g[1];
        m[4] += weight * g[1] * g[2];
        m[5] += weight * g[2] * g[2];
        for (int a = 0; a < 3; ++a) m[6 + a] += weight * g[a] * w;
    });
    for (std::size_t i = 0; i < n; ++i) {
        const double* m = &normal[9 * i];
        // Cholesky of G with a small ridge: a direction the row's nodes do
        // not determine (nodes on one line) gets no rotation.
        const double ridge = 1e-12 * (m[0] + m[3] + m[5]);
        if (!(ridge > 0.0) || !std::isfinite(ridge)) continue;
        const double l00 = std::sqrt(m[0] + ridge), l10 = m[1] / l00, l20 = m[2] / l00;
        const double d11 = m[3] + ridge - l10 * l10;
        if (!(d11 > 0.0)) continue;
        const double l11 = std::sqrt(d11), l21 = (m[4] - l20 * l10) / l11;
        const double d22 = m[5] + ridge - l20 * l20 - l21 * l21;
        if (!(d22 > 0.0)) continue;
        const double l22 = std::sqrt(d22);
        const double y0 = m[6] / l00, y1 = (m[7] - l10 * y0) / l11, y2 = (m[8] - l20 * y0 - l21 * y1) / l22;
        theta[3 * i + 2] = y2 / l22;
        theta[3 * i + 1] = (y1 - l21 * theta[3 * i + 2]) / l11;
        theta[3 * i] = (y0 - l10 * theta[3 * i + 1] - l20 * theta[3 * i + 2]) / l00;
    }
    return theta;
}

// Whether z moves the neighbourhood of every row rigidly: at each row i
// (a translation of a node of known place), the motion of its translation
// columns relative to the translation of the row's node is the rotation
// fitted there (local_Rotations) up to kRigidFit of max |z|. Such a motion
// strains no element: it costs no energy at any modulus or length unit,
// whatever the rounding of the stored entries gives it, while a soft part's
// motion beside stiff ones strains the soft part. False where no row could
// be judged.
constexpr double kRigidFit = 1e-7;

bool moves_Rigidly(const SolverLinDirectBasis::UpperColumns& K, const std::vector<int>& type,
                   const std::vector<int>& own, const std::vector<double>& place, const std::vector<double>& z,
                   const std::vector<double>& theta) {
    const std::size_t n = static_cast<std::size_t>(K.n);
    if (place.size() != 3 * n || z.size() != n) return false;
    const double limit = kRigidFit * SolverLinDirectBasis::max_Abs(z.data(), n);
    if (!(limit > 0.0)) return false;
    bool judged = false, rigid = true;
    for_Each_Entry(K, [&](std::size_t i, std::size_t j, double) {
        const int t = type[j];
        if (!rigid || t < 0 || type[i] < 0) return;
        if (!std::isfinite(place[3 * i]) || !std::isfinite(place[3 * j])) {
            rigid = false;
            return;
        }
        const int ref = own[3 * i + static_cast<std::size_t>(t)];
        double deviation = z[j] - (ref >= 0 ? z[static_cast<std::size_t>(ref)] : 0.0);
        for (int a = 0; a < 3; ++a)
            deviation -= theta[3 * i + static_cast<std::size_t>(a)] * rotation_Lever(a, t, &place[3 * i], &place[3 * j]);
        judged = true;
        rigid = std::fabs(deviation) <= limit;
    });
    return judged && rigid;
}

}  // namespace

double SolverLinDirectBasis::max_Abs(const double* x, std::size_t n) {
    // With the sign bit cleared, the bit patterns of doubles are ordered as
    // their magnitudes, and those of NaN lie above infinity's: an integer
    // maximum without branches.
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, x + i, sizeof bits);
        bits &= 0x7fffffffffffffffULL;
        m = bits > m ? bits : m;
    }
    double largest;
    std::memcpy(&largest, &m, sizeof largest);
    return largest;
}

double SolverLinDirectBasis::residual_Bound_Of(double largest_Row_Sum, int terms) {
    const double k = 3.0 * terms + 4.0;
    // The row sum, of non-negative terms, rounds by at most terms eps.
    const double row_Sum = largest_Row_Sum * (1.0 + 2.0 * terms * kEps);
    return 2.0 * k * kEps / (1.0 - k * kEps) * row_Sum;
}

void SolverLinDirectBasis::residual(const UpperColumns& K, const double* f, const double* u, std::vector<double>& r) {
    const std::size_t n = static_cast<std::size_t>(K.n);
    r.assign(f, f + n);
    std::vector<double> lo(n, 0.0);
    for (int j = 0; j < K.n; ++j) {
        const double uj = u[j];
        for (int p = K.Ap[j]; p < K.Ap[j + 1]; ++p) {
            const int i = K.Ai[p];
            const double a = K.Ax[p];
            if (i > j || a == 0.0) continue;
            subtract_Product(r[static_cast<std::size_t>(i)], lo[static_cast<std::size_t>(i)], a, uj);
            if (i != j) subtract_Product(r[static_cast<std::size_t>(j)], lo[static_cast<std::size_t>(j)], a, u[i]);
        }
    }
    for (std::size_t i = 0; i < n; ++i) r[i] += lo[i];
}

double SolverLinDirectBasis::energy_Of(const UpperColumns& K, const std::vector<double>& z) {
    const std::vector<double> zero(static_cast<std::size_t>(K.n), 0.0);
    std::vector<double> r;
    residual(K, zero.data(), z.data(), r);
    double hi = 0.0, lo = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) subtract_Product(hi, lo, r[i], z[i]);
    return hi + lo;
}

bool SolverLinDirectBasis::residual_Surely_Below(const UpperColumns& K, const double* f, const double* u,
                                                 double limit, double& largest) {
    // Per row: r = f - K u in plain double, the size |f| + |K| |u| of what it
    // sums and how many terms it has. Whatever the order of the sums, the
    // rounding of a row is at most (terms + 1) eps of its size, so |r| plus
    // that bound bounds the exact residual.
    struct Row {
        double r, size;
        int terms;
    };
    const std::size_t n = static_cast<std::size_t>(K.n);
    thread_local std::vector<Row> rows;
    rows.resize(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = Row{f[i], std::fabs(f[i]), 1};
    for (int j = 0; j < K.n; ++j) {
        const double uj = u[j], abs_uj = std::fabs(uj);
        double rj = 0.0, size_j = 0.0;
        int terms_j = 0;
        for (int p = K.Ap[j]; p < K.Ap[j + 1]; ++p) {
            const int i = K.Ai[p];
            const double a = K.Ax[p];
            if (i >= j) {
                if (i == j) {
                    rj -= a * uj;
                    size_j += std::fabs(a) * abs_uj;
                    ++terms_j;
                }
                continue;
            }
            Row& row = rows[static_cast<std::size_t>(i)];
            row.r -= a * uj;
            row.size += std::fabs(a) * abs_uj;
            ++row.terms;
            const double product = a * u[i];
            rj -= product;
            size_j += std::fabs(product);
            ++terms_j;
        }
        Row& row = rows[static_cast<std::size_t>(j)];
        row.r += rj;
        row.size += size_j;
        row.terms += terms_j;
    }
    double r_max = 0.0, bound_max = 0.0;
    for (const Row& row : rows) {
        const double a = std::fabs(row.r);
        const double bound = a + 1.01 * (row.terms + 1) * kEps * row.size;
        keep_Larger(r_max, a);
        keep_Larger(bound_max, bound);
    }
    largest = r_max;
    return bound_max <= limit;
}

void SolverLinDirectBasis::check_Solution(const UpperColumns& K, const double* f, double* u,
                                          const std::function<void(std::vector<double>&)>& solve,
                                          const char* heading, const std::function<WorstPivot()>& worst_Pivot,
                                          double residual_Per_Size) {
    const std::size_t n = static_cast<std::size_t>(K.n);
    last_Refinement_Steps = 0;
    const double f_max = max_Abs(f, n);
    if (n == 0 || f_max == 0.0) {
        last_Relative_Residual = 0.0;
        return;
    }
    // A right-hand side that is not finite has no residual to judge: the
    // caller meets its solution as it is.
    if (!std::isfinite(f_max)) return;
    if (residual_Per_Size >= 0.0) {
        const double bound = residual_Per_Size * max_Abs(u, n);
        if (bound <= residual_Accept * f_max) {
            last_Relative_Residual = bound / f_max;
            return;
        }
    }
    // A correction of an iteration is judged by the iteration's convergence,
    // which forms its residual from the state it leads to: the rounding of a
    // correction is undone there, so its digits are neither refused nor said.
    const bool iterating = solves_Iteration_Corrections();
    // A residual rounds the same stored entries as the solution: it cannot
    // tell what their rounding costs. Where the factor met a pivot small
    // against its diagonal entry (a stiffness contrast, a slender part) that
    // can be digits, and the first solve of the factor forms the figure of
    // it even where the residual passes.
    // The first correction of an iteration solves with the tangent of the
    // state it starts from, the model's own: a factor with a pivot small
    // against its diagonal entry is looked at as in a linear solve, so that
    // a mechanism the pivot screen does not reach is named there too. Its
    // correction is otherwise kept as the factor gave it.
    const bool model_Tangent = iterating && get_Iterate().empty();
    bool suspect = false;
    if ((!iterating || model_Tangent) && residual_Per_Size < 0.0) {
        const WorstPivot w = worst_Pivot();
        suspect = w.equation > 0 && w.diagonal != 0.0 && std::fabs(w.pivot / w.diagonal) < figure_Pivot_Ratio;
    }
    // Most solves are accepted by the cheap residual in double whose
    // rounding bound already lies below the limit; the others are judged by
    // the residual in double-double.
    double r_Double = 0.0;
    if (residual_Surely_Below(K, f, u, residual_Accept * f_max, r_Double)) {
        last_Relative_Residual = r_Double / f_max;
        if (!suspect) return;
    }
    std::vector<double> r;
    residual(K, f, u, r);
    const double rho = max_Abs(r.data(), n) / f_max;
    last_Relative_Residual = rho;
    if (rho <= residual_Accept && !suspect) return;
    // A correction looked at only for its small pivot: unless refinement
    // shows a mechanism, it stays as the factor gave it.
    const bool look_Only = iterating && rho <= residual_Accept;

    // Refinement: u += K^-1 r while the corrections shrink.
    const std::vector<double> first(u, u + n);
    double first_Correction = 0.0, previous = 0.0, correction = 0.0, size = max_Abs(u, n);
    int steps = 0;
    bool converged = false;
    for (int step = 1; step <= max_Refinement_Steps; ++step) {
        if (step > 1) residual(K, f, u, r);
        solve(r);
        correction = max_Abs(r.data(), n);
        if (!std::isfinite(correction)) break;
        for (std::size_t i = 0; i < n; ++i) u[i] += r[i];
        steps = step;
        size = max_Abs(u, n);
        if (!std::isfinite(size)) break;
        if (step == 1) first_Correction = correction;
        if (correction <= converged_Epsilons * kEps * size) {
            converged = true;
            break;
        }
        if (step > 1 && correction > stall_Ratio * previous) {
            converged = correction <= converged_Floor_Epsilons * kEps * size;
            break;
        }
        previous = correction;
    }
    rDebug("Solver: relative residual %g of the first solution, %d refinement steps, last correction %g of the "
           "solution.",
           rho, steps, size > 0.0 ? correction / size : correction);

    const std::string& owner = get_Equation_Owner();
    const std::string analysis = owner.empty() ? std::string() : owner + ": ";
    if (converged) {
        if (steps == 1) {
            // The correction was at the rounding of the first solution: it stands.
            std::copy(first.begin(), first.end(), u);
            if (!suspect) return;
        } else {
            last_Refinement_Steps = steps;
        }
        if (look_Only) {
            std::copy(first.begin(), first.end(), u);
            last_Refinement_Steps = 0;
        }
        if (model_Tangent) {
            // A correction that the rounding of the stored entries moves by
            // more than its own size carries nothing of the model (a turn
            // that only rounding resists): refused as a linear solve is.
            const RoundingFigure figure = rounding_Figure(K, u, max_Abs(u, n), solve, false);
            const double sensitivity = figure.actual + figure.estimated;
            if (sensitivity > 1.0)
                refuse_For_Digits(heading,
                                  olvex_log::format("%s%s, so the tangent of the state the iteration starts from is "
                                                    "too ill-conditioned for double precision (a part free to move, "
                                                    "or a stiffness contrast too large?), no solution.",
                                                    analysis.c_str(), too_Few_Digits(sensitivity).c_str()),
                                  worst_Pivot(), K.n);
        }
        if (iterating) return;
        // u is now the solution of the matrix as stored; how far the
        // rounding of the stored entries moves it is told by rounding_Figure.
        const RoundingFigure figure = rounding_Figure(K, u, size, solve);
        const double sensitivity = figure.actual + figure.estimated;
        double change = 0.0;
        for (std::size_t i = 0; i < n; ++i) change = std::max(change, std::fabs(u[i] - first[i]));
        const double error = size > 0.0 ? change / size : 0.0;
        const double lost = std::min(16.0, 16.0 + std::log10(std::max(error, 1e-16)));
        rDebug("Solver: first solution off by %g, the rounding of the matrix entries moves the solution by %g.", error,
               sensitivity);
        if (sensitivity > sensitivity_Limit)
            refuse_For_Digits(
                heading,
                olvex_log::format("%s%s, so the system is too ill-conditioned for double precision (a slender part "
                                  "too finely meshed, or a stiffness contrast too large?), no solution. %s",
                                  analysis.c_str(), too_Few_Digits(sensitivity).c_str(),
                                  steps > 1 ? olvex_log::format("The first solution had lost %.1f of its 16 digits; %d "
                                                                "refinement steps with the factor gave the solution of "
                                                                "the matrix as stored.",
                                                                lost, steps - 1)
                                                  .c_str()
                                            : "Its residual is at the rounding: it is the solution of the matrix as "
                                              "stored."),
                worst_Pivot(), K.n);
        if ((steps > 2 || sensitivity > stated_Figure) && (!warned || warned_Owner != owner)) {
            warned = true;
            warned_Owner = owner;
            // The error heading's place, as a warning ("Warning in X::y:").
            const std::string place = std::string(heading).rfind("Error in ", 0) == 0
                                          ? std::string(heading).substr(9)
                                          : std::string(heading);
            rWarning("Warning in %s", place.c_str());
            rWarning("%sthe solution carries about %.0f correct digits: the rounding of the stored matrix entries "
                     "moves it by %.2g of its size (an ill-conditioned matrix: a slender part finely meshed, or a "
                     "large stiffness contrast).",
                     analysis.c_str(), digits_Carried(sensitivity), sensitivity);
        }
        return;
    }

    const double ratio = first_Correction > 0.0 && steps >= 2 ? correction / first_Correction : 1.0;
    if (steps <= 2 || !std::isfinite(correction) || !std::isfinite(size)) {
        // Not reduced at all: the factor drove through a mechanism, and the
        // solution's largest components are its motion.
        const std::string singular = olvex_log::format(
            "the solution leaves a residual of %.3g of the load, and refinement with the factor "
            "does not reduce it (its second correction is %.3g of the first): the matrix is "
            "singular to working precision, no solution.",
            rho, ratio);
        // The tangent of an iterate the iteration has moved to is that
        // iterate's, not the model's: the iterate is named, no mechanism.
        if (iterating && !get_Iterate().empty()) OLVEX_FAIL_LINES(heading, singular, iterate_Line());
        std::vector<double> shape(u, u + n);
        for (double& v : shape)
            if (!std::isfinite(v)) v = 1.0;
        OLVEX_FAIL_LINES(heading, singular, moving_Nodes_Line(shape, K.n, "the largest components of the solution"));
    }
    if (look_Only) {
        std::copy(first.begin(), first.end(), u);
        const RoundingFigure figure = rounding_Figure(K, u, max_Abs(u, n), solve, false);
        if (figure.actual + figure.estimated > 1.0)
            refuse_For_Digits(heading,
                              olvex_log::format("%s%s, so the tangent of the state the iteration starts from is too "
                                                "ill-conditioned for double precision (a part free to move, or a "
                                                "stiffness contrast too large?), no solution.",
                                                analysis.c_str(), too_Few_Digits(figure.actual + figure.estimated).c_str()),
                              worst_Pivot(), K.n);
        return;
    }
    // Where refinement stalls the factor does not solve the matrix as
    // stored, and the size of the last correction says nothing of the digits
    // of u: the rounding of the stored entries is named where it leaves
    // fewer than two, else no digits are (never for a correction of an
    // iteration, whose matrix is singular to working precision all the same).
    const RoundingFigure figure = iterating ? RoundingFigure{} : rounding_Figure(K, u, size, solve);
    const double sensitivity = figure.actual + figure.estimated;
    const std::string iterate = iterating && !get_Iterate().empty() ? " " + iterate_Line() : std::string();
    const std::string stall = olvex_log::format(
        "refinement with the factor reduced its corrections from %.3g to %.3g of the solution in %d steps and no "
        "further",
        size > 0.0 ? first_Correction / size : 0.0, size > 0.0 ? correction / size : 0.0, steps);
    refuse_For_Digits(
        heading,
        sensitivity > sensitivity_Limit
            ? olvex_log::format("%s%s, and %s (a slender part too finely meshed, or a stiffness contrast too "
                                "large?), no solution.",
                                analysis.c_str(), too_Few_Digits(sensitivity).c_str(), stall.c_str())
            : olvex_log::format("%s%s: the factor does not solve the matrix as stored (the condition number of the "
                                "matrix times the machine epsilon is near or above 1; a slender part too finely "
                                "meshed, or a stiffness contrast too large?), so the digits of the solution are not "
                                "known, no solution.%s",
                                analysis.c_str(), stall.c_str(), iterate.c_str()),
        worst_Pivot(), K.n);
}

std::string SolverLinDirectBasis::too_Few_Digits(double figure) {
    return olvex_log::format(
        "the solution would carry only about %.0f correct digits: the rounding of the stored "
        "matrix entries moves it by %.3g of its size (refused above %g: fewer than two digits)",
        digits_Carried(figure), figure, sensitivity_Limit);
}

double SolverLinDirectBasis::digits_Carried(double figure) {
    // Whole digits: a figure above 0.01 leaves fewer than two.
    return std::max(0.0, std::floor(-std::log10(std::max(figure, kEps))));
}

SolverLinDirectBasis::TranslationSums SolverLinDirectBasis::translation_Sums(const UpperColumns& K,
                                                                            bool with_Held) const {
    const std::size_t n = static_cast<std::size_t>(K.n);
    TranslationSums T;
    // For each equation: its translation type (0, 1, 2 for DISP_X, _Y, _Z;
    // -1 for any other unknown), and the equations of its node's three
    // translations (-1 where the node has none free).
    T.type.assign(n, -1);
    T.own.assign(3 * n, -1);
    const std::vector<EquationSource>& sources = get_Equation_Sources();
    if (sources.size() == n) {
        std::unordered_map<long long, int> at;
        auto key = [](int node, int t) { return static_cast<long long>(node) * 64 + t; };
        for (std::size_t e = 0; e < n; ++e)
            if (sources[e].node_ID != 0 && sources[e].dof_Type >= 0 && sources[e].dof_Type <= 2 &&
                source_Direction(sources[e]).empty()) {
                T.type[e] = sources[e].dof_Type;
                at.emplace(key(sources[e].node_ID, T.type[e]), static_cast<int>(e));
            }
        for (std::size_t e = 0; e < n; ++e)
            for (int t = 0; t < 3 && sources[e].node_ID != 0; ++t) {
                const auto it = at.find(key(sources[e].node_ID, t));
                if (it != at.end()) T.own[3 * e + static_cast<std::size_t>(t)] = it->second;
            }
    }
    // A rigid translation of a row's node and its neighbours moves no
    // force: the sum of row i over the columns of type t is zero but for the
    // rounding of the stored entries. The sums are formed in extended
    // precision; one beyond the rounding of its entries (a row beside a
    // support, a spring to ground, a condition's weights) is no rounding.
    std::vector<long double> residue(3 * n, 0.0L);
    std::vector<double> magnitude(3 * n, 0.0);
    T.own_Entry.assign(3 * n, 0.0);
    for_Each_Entry(K, [&](std::size_t i, std::size_t j, double a) {
        if (T.type[j] < 0) return;
        const std::size_t at = 3 * i + static_cast<std::size_t>(T.type[j]);
        residue[at] += a;
        magnitude[at] += std::fabs(a);
        if (T.own[at] == static_cast<int>(j)) T.own_Entry[at] = std::fabs(a);
    });
    // The columns the assembly left out for the supports: their sums, which
    // the stored columns of a row beside a support hold as stiffness.
    if (with_Held && K.held != nullptr)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t t = 0; t < 3; ++t) {
                residue[3 * i + t] += K.held[6 * i + t];
                magnitude[3 * i + t] += std::fabs(K.held[6 * i + t]);
            }
    T.sum.assign(3 * n, 0.0);
    T.rounding.assign(3 * n, 0);
    for (std::size_t k = 0; k < 3 * n; ++k) {
        T.sum[k] = static_cast<double>(residue[k]);
        T.rounding[k] = T.own[k] >= 0 && std::fabs(T.sum[k]) <= residue_Rounding_Epsilons * kEps * magnitude[k];
    }
    return T;
}

double SolverLinDirectBasis::rounding_Free_Energy(const UpperColumns& K, const std::vector<double>& z) const {
    const TranslationSums T = translation_Sums(K);
    double hi = energy_Of(K, z), lo = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(K.n); ++i)
        for (std::size_t t = 0; t < 3; ++t)
            if (T.rounding[3 * i + t])
                subtract_Product(hi, lo, T.sum[3 * i + t] * z[i], z[static_cast<std::size_t>(T.own[3 * i + t])]);
    return hi + lo;
}

SolverLinDirectBasis::RoundingFigure SolverLinDirectBasis::rounding_Figure(
    const UpperColumns& K, const double* u, double size, const std::function<void(std::vector<double>&)>& solve,
    bool rotation_Sums) const {
    const std::size_t n = static_cast<std::size_t>(K.n);
    if (!(size > 0.0)) return RoundingFigure{};
    // The rounding of row i acts on u as sum_j d_ij u_j = sum_t (sum_{j of
    // type t} d_ij) u_t + sum_j d_ij (u_j - u_t(j)), u_t the translation of
    // type t of the row's node. Where the row's sum over the columns of
    // type t is rounding only (translation_Sums), it is the rounding's
    // actual effect on the translation part of u. Beside a support it is
    // so with the held columns' entries (K.held): without them the
    // stored sum holds the stiffness towards the support (a one-element
    // stiff end beside a soft one next to the support, whose rows would
    // all be estimated: 4.8 times its error, and a stiff chain between two
    // held soft bars up to 25 times). Where they are not known the
    // rounding of the translation part is that of the one entry that sums
    // the stiffness of every element at the node, the node's own entry of
    // type t, at most half its last digit (a stiff bar held by soft ones
    // rounds there alone).
    const TranslationSums T = translation_Sums(K, true);
    const std::vector<int>& type = T.type;
    const std::vector<int>& own = T.own;
    std::vector<double> actual(n, 0.0), beside(n, 0.0), spread(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t t = 0; t < 3; ++t) {
            const int ref = own[3 * i + t];
            if (ref < 0) continue;
            if (T.rounding[3 * i + t])
                actual[i] += T.sum[3 * i + t] * u[ref];
            else
                beside[i] += 0.5 * T.own_Entry[3 * i + t] * std::fabs(u[ref]);
        }
    // A part that turns as a body does the same with rotations: the row's
    // sum of K_ij times the motion of column j under a unit rotation about
    // axis b through the row's node is zero but for rounding, and u less
    // its translation at the row's node is, about there, the rotation theta
    // fitted to it (local_Rotations) plus the strain of the elements. Where
    // that sum is rounding only, its actual effect on the rotation part is
    // known as well: the bound below, applied to the whole of u - u_t,
    // would count the rounding of a stiff part's turn, which cancels in its
    // sums as a translation's does, many times over (a stiff half turning
    // at the end of a soft one: 2 to 4 times its error). The rotation is
    // fitted weighted by |K_ij|: at a node between a stiff and a soft part
    // the soft neighbours' strain, as large as the motion itself, would
    // otherwise tilt the fit away from the stiff part's turn and leave its
    // misfit, times the stiff entries, in the estimate (a bar whose stiff
    // half lies beside the soft one, its end free to contract: 100 to 350
    // times its error).
    const std::vector<double> place = equation_Places(get_Equation_Sources());
    std::vector<double> theta = rotation_Sums ? local_Rotations(K, type, own, place, std::vector<double>(u, u + n), true)
                                              : std::vector<double>(3 * n, 0.0);
    if (rotation_Sums && place.size() == 3 * n) {
        std::vector<long double> turn(3 * n, 0.0L);
        std::vector<double> magnitude(3 * n, 0.0);
        for_Each_Entry(K, [&](std::size_t i, std::size_t j, double a) {
            const int t = type[j];
            if (t < 0 || type[i] < 0) return;
            for (std::size_t b = 0; b < 3; ++b) {
                const double lever = rotation_Lever(static_cast<int>(b), t, &place[3 * i], &place[3 * j]);
                turn[3 * i + b] += static_cast<long double>(a) * lever;
                magnitude[3 * i + b] += std::fabs(a * lever);
            }
        });
        if (K.held != nullptr)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t b = 0; b < 3; ++b) {
                    turn[3 * i + b] += K.held[6 * i + 3 + b];
                    magnitude[3 * i + b] += std::fabs(K.held[6 * i + 3 + b]);
                }
        for (std::size_t k = 0; k < 3 * n; ++k) {
            const double sum = static_cast<double>(turn[k]);
            // A sum beyond the rounding of its terms (a spring, a row
            // beside a support whose held columns are not known) leaves its
            // rotation in the estimate.
            if (std::isfinite(sum) && std::fabs(sum) <= residue_Rounding_Epsilons * kEps * magnitude[k])
                actual[k / 3] += sum * theta[k];
            else
                theta[k] = 0.0;
        }
    } else {
        std::fill(theta.begin(), theta.end(), 0.0);
    }
    // Those half digits act in one sense (the few rows beside a support
    // may round alike). The rest of the rounding, estimated: eps |K|
    // applied to u less the translation and the known rotation of each
    // row's node, in signs that vary from row to row, as the roundings of
    // the entries are independent of each other, and all in one sense, the
    // bound where every entry rounds alike. The bound counts up to the
    // actual effect of the translation sums, which are those same roundings
    // added up row by row: a slender strip keeps it whole (1000 elements of
    // t 0.01, 7e-4 off: 7.4e-4 actual, 6.7e-5 in one sense), while in a
    // tower of stiff bars and soft diagonals, 0.0018 off, the bound adds up
    // along the frame to 0.0057, a resultant that the roundings, as their
    // sums show (0.0018), do not reach. A row whose node has no translation
    // of a type takes |u| itself in those columns.
    for_Each_Entry(K, [&](std::size_t i, std::size_t j, double a) {
        const int t = type[j];
        const int ref = t >= 0 ? own[3 * i + static_cast<std::size_t>(t)] : -1;
        double strain = u[j] - (ref >= 0 ? u[ref] : 0.0);
        if (t >= 0 && type[i] >= 0 && place.size() == 3 * n)
            for (std::size_t b = 0; b < 3; ++b)
                strain -= theta[3 * i + b] * rotation_Lever(static_cast<int>(b), t, &place[3 * i], &place[3 * j]);
        spread[i] += std::fabs(a * strain);
    });
    std::vector<double> aligned(spread);
    std::uint32_t state = 2463534242u;
    for (double& v : spread) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if (state & 1u) v = -v;
    }
    solve(actual);
    solve(beside);
    solve(spread);
    solve(aligned);
    const double known = max_Abs(actual.data(), n),
                 estimated =
                     kEps * max_Abs(beside.data(), n) +
                     std::max(kEps * max_Abs(spread.data(), n), std::min(kEps * max_Abs(aligned.data(), n), known));
    rDebug("Solver: the rounding of the stored entries moves the solution by %g (their translation and rotation "
           "sums) and by about %g (the rest, estimated) of its size.",
           known / size, estimated / size);
    return RoundingFigure{known / size, estimated / size};
}

olvex_log::Lines SolverLinDirectBasis::lost_Pivot_Lines(const char* heading, const UpperColumns& K,
                                                        Mechanism mechanism) {
    // In the tangent of an iterate neither a mechanism nor a contrast is
    // the model's: mechanism_Lines names the iterate.
    if (!get_Iterate().empty()) return mechanism_Lines(heading, std::move(mechanism));
    const double bound = mechanism.score > 0.0 ? std::fabs(mechanism.pivot) / mechanism.score : 0.0;
    const double share = bound > 0.0 && mechanism.shape.size() == static_cast<std::size_t>(K.n)
                             ? rounding_Free_Energy(K, mechanism.shape) / bound
                             : 0.0;
    if (!(share > contrast_Energy_Share)) return mechanism_Lines(heading, std::move(mechanism));
    // The rounding of a rigid rotation, unlike that of a translation, is
    // not taken out of the energy and may keep as much of the bound as a
    // soft part does: a motion that strains no element is a mechanism.
    {
        const TranslationSums T = translation_Sums(K);
        const std::vector<double> place = equation_Places(get_Equation_Sources());
        const std::vector<double> theta = local_Rotations(K, T.type, T.own, place, mechanism.shape);
        if (moves_Rigidly(K, T.type, T.own, place, mechanism.shape, theta))
            return mechanism_Lines(heading, std::move(mechanism));
    }
    std::vector<double>& z = mechanism.shape;
    const double largest = max_Abs(z.data(), z.size());
    if (largest > 0.0)
        for (double& v : z) v /= largest;
    return {heading,
            olvex_log::format("pivot %g in column %d (its diagonal entry %g) is lost in rounding: %.3g of the rounding "
                              "bound of its null vector (refused at 1 or less), so it carries no correct digit, no "
                              "solution.",
                              mechanism.pivot, mechanism.equation, mechanism.diagonal, mechanism.score),
            olvex_log::format(
                "%s has stiffness of its own that the rounding of much stiffer elements swamps: the "
                "motion of this pivot keeps %.2g of that rounding bound as its energy once the rounding "
                "of rigid translations is taken out (a motion the model leaves free keeps next to "
                "none), so the model lacks no support but holds a stiffness contrast too large for double precision "
                "(stiffen the soft part or soften the stiff one).",
                describe_Equation(mechanism.equation, mechanism.n).c_str(), share),
            moving_Nodes_Line(z, mechanism.n, "the null vector of this pivot", "soft motion")};
}

void SolverLinDirectBasis::refuse_For_Digits(const char* heading, const std::string& detail, const WorstPivot& w,
                                             int n) const {
    olvex_log::Lines lines = {heading, detail};
    if (w.equation > 0)
        lines.push_back(olvex_log::format("Its pivot smallest against the diagonal entry is %g in %s (ratio %.3g).",
                                          w.pivot, describe_Equation(w.equation, n).c_str(),
                                          w.diagonal != 0.0 ? std::fabs(w.pivot / w.diagonal) : 0.0));
    OLVEX_FAIL_LINES(lines);
}
