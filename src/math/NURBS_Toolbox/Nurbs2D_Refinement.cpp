// Degree elevation and knot insertion of a patch (Piegl and Tiller, The NURBS
// Book, A5.9/A5.10 and A5.4/A5.5): each direction is refined as a bundle of
// curves in homogeneous coordinates, first along u, then along v.

#include "math/NURBS_Toolbox/Nurbs2D.h"

#include "output/LogSinks.h"

#include <algorithm>

namespace {

// Each entry joins the matching points of all curves in one vector, so one set of blending factors
// refines the whole bundle.
typedef std::vector<NurbsVector> Points;  // one entry per control point of the bundle

const int kComponents = 4;  // xw, yw, zw, w

// The clear sets the entries to zero and keeps the size; the sums for ebpts in elevate_Curves
// start from this vector.
NurbsVector zero_Point(std::size_t size) {
    NurbsVector p(size);
    p.clear();
    return p;
}

// Rows of the four component matrices as points along u (one curve per column).
Points points_Along_U(const std::vector<NurbsMatrix>& P) {
    const std::size_t rows = P[0].size1(), cols = P[0].size2();
    // Entry j * 4 + c of point i holds component c of column j. With 3 columns a point has 12
    // entries, and the w of column 2 sits at 2 * 4 + 3 = 11.
    Points points(rows, NurbsVector(cols * kComponents));
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j)
            for (int c = 0; c < kComponents; ++c) points[i](j * kComponents + c) = P[c](i, j);
    return points;
}

// Inverse of points_Along_U: the row count follows the refined bundle, while cols is the size of
// the direction left alone.
std::vector<NurbsMatrix> matrices_From_U(const Points& points, std::size_t cols) {
    std::vector<NurbsMatrix> P(kComponents, NurbsMatrix(points.size(), cols));
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j)
            for (int c = 0; c < kComponents; ++c) P[c](i, j) = points[i](j * kComponents + c);
    return P;
}

// Columns of the four component matrices as points along v (one curve per row).
Points points_Along_V(const std::vector<NurbsMatrix>& P) {
    const std::size_t rows = P[0].size1(), cols = P[0].size2();
    Points points(cols, NurbsVector(rows * kComponents));
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            for (int c = 0; c < kComponents; ++c) points[j](i * kComponents + c) = P[c](i, j);
    return points;
}

// Inverse of points_Along_V, with the roles swapped: the refined bundle sets the column count and
// rows stays as it was.
std::vector<NurbsMatrix> matrices_From_V(const Points& points, std::size_t rows) {
    std::vector<NurbsMatrix> P(kComponents, NurbsMatrix(rows, points.size()));
    for (std::size_t j = 0; j < points.size(); ++j)
        for (std::size_t i = 0; i < rows; ++i)
            for (int c = 0; c < kComponents; ++c) P[c](i, j) = points[j](i * kComponents + c);
    return P;
}

// Degree elevation of a bundle of curves of degree p by t (A5.9).
void elevate_Curves(const Points& Pw, int p, const NurbsVector& U, int t, Points& Qw, NurbsVector& Uh) {
    const int n = static_cast<int>(Pw.size()) - 1;
    const int m = n + p + 1;
    const std::size_t dim = Pw[0].size();
    const int ph = p + t;
    const int ph2 = ph / 2;

    // Row i of bezalfs gives the weights of the old Bezier points in elevated point i. Only half
    // the rows are computed, the rest follow by symmetry. For p = 1 and t = 1 the rows are (1, 0),
    // (0.5, 0.5), (0, 1), so the new middle point is the average of the two ends.
    NurbsMatrix bezalfs(ph + 1, p + 1);
    bezalfs.clear();
    bezalfs(0, 0) = 1.0;
    bezalfs(ph, p) = 1.0;
    for (int i = 1; i <= ph2; ++i) {
        const double inv = 1.0 / compute_binomial(ph, i);
        const int mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j) {
            bezalfs(i, j) = inv * compute_binomial(p, j) * compute_binomial(t, i - j);
            bezalfs(ph - i, p - j) = bezalfs(i, j);
        }
    }

    int s = 1;  // distinct knot values, compared exactly
    for (int j = 1; j <= m; ++j)
        if (U(j) != U(j - 1)) ++s;
    // Each distinct knot gains t copies. With p = 2, t = 1 and U = {0,0,0,1,2,2,2} there are s = 3
    // values, which gives 7 + 3 = 10 knots and 4 + 2 = 6 points, in step with 6 + 3 + 1 = 10 for
    // degree 3.
    Uh.resize(m + 1 + s * t, false);
    Uh.clear();
    Qw.assign(n + 1 + t * (s - 1), zero_Point(dim));

    Points bpts(p + 1, zero_Point(dim)), ebpts(ph + 1, zero_Point(dim));
    Points Nextbpts(std::max(p - 1, 0), zero_Point(dim));
    std::vector<double> alfs(std::max(p - 1, 0), 0.0);

    double ua = U(p);
    // a and b bound the current segment, r counts the insertions made at its right end, and cind
    // and kind are the next free slots in Qw and Uh. They start at 1 and ph + 1 because the first
    // point and the start knots are stored right below.
    int a = p, b = p + 1, r = -1, cind = 1, kind = ph + 1;
    Qw.at(0) = Pw[0];
    for (int i = 0; i <= ph; ++i) Uh(i) = ua;
    for (int i = 0; i <= p; ++i) bpts[i] = Pw[i];

    // Each pass turns one non-empty knot segment [ua, ub] into Bezier form, elevates it, takes out
    // the surplus knots at ua and appends the result.
    while (b < m) {
        const int i0 = b;
        while (b < m && U(b) == U(b + 1)) ++b;
        const int mul = b - i0 + 1;
        const double ub = U(b);
        const int oldr = r;
        // ub needs multiplicity p for a Bezier end, so p - mul copies are missing. At the clamped
        // end mul is p + 1 and r becomes -1, which skips the insertion.
        r = p - mul;
        const int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        const int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0) {  // insert ub r times to close the Bezier segment
            const double numer = ub - ua;
            // With U = {0,0,0,1,2,2,2} and p = 2 the first segment has a = 2 and ub = 1, so the
            // single factor is (1 - 0) / (2 - 0) = 0.5.
            for (int k = p; k > mul; --k) alfs.at(k - mul - 1) = numer / (U(a + k) - ua);
            for (int j = 1; j <= r; ++j) {
                const int save = r - j;
                const int sj = mul + j;
                // k runs downwards because bpts[k - 1] must still hold its value from before this
                // insertion.
                for (int k = p; k >= sj; --k)
                    bpts[k] = alfs.at(k - sj) * bpts[k] + (1.0 - alfs.at(k - sj)) * bpts[k - 1];
                // The last point after each insertion is also a starting point of the next segment
                // and is kept before later insertions overwrite it.
                Nextbpts.at(save) = bpts[p];
            }
        }
        for (int i = lbz; i <= ph; ++i) {  // elevate the Bezier segment
            ebpts[i] = zero_Point(dim);
            const int mpi = std::min(p, i);
            for (int j = std::max(0, i - t); j <= mpi; ++j) ebpts[i] += bezalfs(i, j) * bpts[j];
        }
        if (oldr > 1) {  // remove the knot ua oldr - 1 times
            // i walks up through points already stored in Qw while j and kj walk down through the
            // new segment, until they are tr apart. Each further removal widens the range by one
            // at both ends.
            int first = kind - 2, last = kind;
            const double den = ub - ua;
            const double bet = (ub - Uh(kind - 1)) / den;
            for (int tr = 1; tr < oldr; ++tr) {
                int i = first, j = last, kj = j - kind + 1;
                while (j - i > tr) {
                    if (i < cind) {
                        const double alf = (ub - Uh(i)) / (ua - Uh(i));
                        Qw.at(i) = alf * Qw.at(i) + (1.0 - alf) * Qw.at(i - 1);
                    }
                    if (j >= lbz) {
                        if (j - tr <= kind - ph + oldr) {
                            const double gam = (ub - Uh(j - tr)) / den;
                            ebpts.at(kj) = gam * ebpts.at(kj) + (1.0 - gam) * ebpts.at(kj + 1);
                        } else {
                            ebpts.at(kj) = bet * ebpts.at(kj) + (1.0 - bet) * ebpts.at(kj + 1);
                        }
                    }
                    ++i;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // ph - oldr equals the old multiplicity of ua plus t. The first segment is left out
        // because its ph + 1 start knots are already in Uh.
        if (a != p)
            for (int i = 0; i < ph - oldr; ++i) Uh(kind++) = ua;
        // Neighbouring segments share their junction point, so the bounds avoid storing it twice.
        // In the example above (ph = 3) the first pass stores points 1 to 2 and the second 1 to 3,
        // which with Qw[0] makes the 6 points.
        for (int j = lbz; j <= rbz; ++j) Qw.at(cind++) = ebpts[j];
        if (b < m) {
            // The next segment starts with the r points saved during insertion and fills up with
            // original control points, which end at index b.
            for (int j = 0; j < r; ++j) bpts[j] = Nextbpts.at(j);
            for (int j = r; j <= p; ++j) bpts[j] = Pw.at(b - p + j);
            a = b;
            ++b;
            ua = ub;
        } else {
            for (int i = 0; i <= ph; ++i) Uh(kind + i) = ub;
        }
    }
    Qw.resize(cind);
}

// Knot refinement of a bundle of curves of degree p by the sorted values X (A5.4).
void refine_Curves(const Points& Pw, int p, const NurbsVector& U, const NurbsVector& X, Points& Qw,
                   NurbsVector& Ubar) {
    const int n = static_cast<int>(Pw.size()) - 1;
    const int m = n + p + 1;
    const int r = static_cast<int>(X.size()) - 1;
    const std::size_t dim = Pw[0].size();
    // Only the points influenced by spans a to b - 1 change; those before and after are copied,
    // the latter moved up by the r + 1 new knots. b stays within n + 1 because
    // check_Insertion_List refuses a knot at the end of the range.
    const int a = NurbsBasis::find_Knot_Span(U, X(0), p, n);
    const int b = NurbsBasis::find_Knot_Span(U, X(r), p, n) + 1;
    Qw.assign(n + 1 + r + 1, zero_Point(dim));
    Ubar.resize(m + 1 + r + 1, false);
    Ubar.clear();
    for (int j = 0; j <= a - p; ++j) Qw[j] = Pw[j];
    for (int j = b - 1; j <= n; ++j) Qw.at(j + r + 1) = Pw[j];
    for (int j = 0; j <= a; ++j) Ubar(j) = U(j);
    for (int j = b + p; j <= m; ++j) Ubar(j + r + 1) = U(j);
    int i = b + p - 1, k = b + p + r;
    // Knots are taken from last to first and the arrays filled from the right, i reading the old
    // knots and k writing the new ones. Inserting 0.5 into {0,0,0,1,1,1} with p = 2 turns P0, P1,
    // P2 into P0, (P0 + P1) / 2, (P1 + P2) / 2, P2.
    for (int j = r; j >= 0; --j) {
        // Old knots equal to X(j) are moved too, so an inserted copy lands to the left of them.
        while (X(j) <= U(i) && i > a) {
            Qw.at(k - p - 1) = Pw.at(i - p - 1);
            Ubar(k) = U(i);
            --k;
            --i;
        }
        Qw.at(k - p - 1) = Qw.at(k - p);
        // l must rise: each step blends a point with its right neighbour, which has to be still
        // unblended.
        for (int l = 1; l <= p; ++l) {
            const int ind = k - p + l;
            const double numer = X(j) - Ubar(k + l);
            // The new knot coincides with one already placed at k + l. The blending factor would
            // be 0, so the right neighbour is taken without a division that could be 0 / 0.
            if (numer == 0.0) {
                Qw.at(ind - 1) = Qw.at(ind);
            } else {
                const double alfa = numer / (U(i - p + l) - Ubar(k + l));
                Qw.at(ind - 1) = alfa * Qw.at(ind - 1) + (1.0 - alfa) * Qw.at(ind);
            }
        }
        Ubar(k) = X(j);
        --k;
    }
}

// elevate_Curves takes the first p + 1 points as the start of a Bezier segment and ends with ph +
// 1 equal knots, so both end knots must occur at least p + 1 times, compared exactly.
bool is_Clamped(const NurbsVector& U, int p) {
    const int m = static_cast<int>(U.size()) - 1;
    for (int j = 1; j <= p; ++j)
        if (U(j) != U(0) || U(m - j) != U(m)) return false;
    return true;
}

void check_Insertion_List(const NurbsVector& X, const NurbsVector& U, int p, int n, const char* direction) {
    // An empty list means that the direction is not refined.
    if (X.size() == 0) return;
    for (std::size_t j = 1; j < X.size(); ++j)
        if (X(j) < X(j - 1)) {
            OLVEX_FAIL_LINES(olvex_log::heading("Nurbs2D::insert_Knots"),
                             olvex_log::format("The knots to insert in %s-direction are not sorted", direction), " ");
        }
    // Values below the start or beyond the end end the run in the span search.
    NurbsBasis::find_Knot_Span(U, X(0), p, n);
    // As the list is sorted, testing its first and last values covers all between.
    NurbsBasis::find_Knot_Span(U, X(X.size() - 1), p, n);
    // The span search accepts the end of the range, so this value needs its own test.
    if (X(X.size() - 1) >= U(n + 1)) {
        OLVEX_FAIL_LINES(
            olvex_log::heading("Nurbs2D::insert_Knots"),
            olvex_log::format("A knot at the end of the parameter range in %s-direction cannot be inserted", direction),
            " ");
    }
}

}  // namespace

std::vector<NurbsMatrix> Nurbs2D::gather_Homogeneous() const {
    // The weighted coordinates are copied because the refinement formulas are linear in them, but
    // not in x, y, z when weights differ. The copy also outlives the old points, which rebuild_Net
    // may delete.
    std::vector<NurbsMatrix> Pw(kComponents, NurbsMatrix(N_Ctrl + 1, M_Ctrl + 1));
    for (int i = 0; i <= N_Ctrl; ++i)
        for (int j = 0; j <= M_Ctrl; ++j) {
            const CtrlPt* P = Ctrl_Net[i][j];
            Pw[0](i, j) = P->xw;
            Pw[1](i, j) = P->yw;
            Pw[2](i, j) = P->zw;
            Pw[3](i, j) = P->w;
        }
    return Pw;
}

// Sets the net and its two sizes only; the callers must then set degrees, knot vectors and
// M_Knot_U and M_Knot_V to match.
void Nurbs2D::rebuild_Net(const std::vector<NurbsMatrix>& Qw) {
    const std::size_t rows = Qw[0].size1(), cols = Qw[0].size2();
    CtrlNet net(rows, std::vector<CtrlPt*>(cols, nullptr));
    int counter = 1;
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < rows; ++i) {
            const double w = Qw[3](i, j);
            // The division by w turns homogeneous into Cartesian coordinates, so w must not be
            // zero. Numbers run along u first: with 4 rows, point (1, 2) gets 2 * 4 + 1 + 1 = 10.
            CtrlPt* point = new CtrlPt(counter++, Qw[0](i, j) / w, Qw[1](i, j) / w, Qw[2](i, j) / w, w);
            point->patch = this;
            net[i][j] = point;
        }
    // The old points go with the old net when the patch owns them; the new
    // ones are the patch's own either way.
    if (Owns_Points) delete_Points(Ctrl_Net);
    Owns_Points = true;
    Ctrl_Net.swap(net);
    N_Ctrl = static_cast<int>(rows) - 1;
    M_Ctrl = static_cast<int>(cols) - 1;
}

void Nurbs2D::elevate_Degree(int t_u, int t_v) {
    if (t_u < 0 || t_v < 0)
        OLVEX_FAIL_LINES(olvex_log::heading("Nurbs2D::elevate_Degree"), "Elevation counts must not be negative", " ");
    if ((t_u > 0 && P_Deg < 1) || (t_v > 0 && Q_Deg < 1))
        OLVEX_FAIL_LINES(olvex_log::heading("Nurbs2D::elevate_Degree"), "A direction of degree 0 cannot be elevated",
                         " ");
    if ((t_u > 0 && !is_Clamped(U_Knot, P_Deg)) || (t_v > 0 && !is_Clamped(V_Knot, Q_Deg)))
        OLVEX_FAIL_LINES(olvex_log::heading("Nurbs2D::elevate_Degree"),
                         "Only patches with clamped knot vectors can be elevated", " ");

    // All checks are done by now, so a refused call leaves the patch as it was. Even with both
    // counts 0 the net is rebuilt, and point pointers fetched earlier no longer refer to the
    // patch's net.
    std::vector<NurbsMatrix> P = gather_Homogeneous();
    NurbsVector Uh = U_Knot, Vh = V_Knot;
    if (t_u > 0) {
        Points Q;
        elevate_Curves(points_Along_U(P), P_Deg, U_Knot, t_u, Q, Uh);
        P = matrices_From_U(Q, M_Ctrl + 1);
    }
    if (t_v > 0) {
        Points Q;
        elevate_Curves(points_Along_V(P), Q_Deg, V_Knot, t_v, Q, Vh);
        // N_Ctrl is still the old value here, so the row count after an elevation in u has to come
        // from P itself.
        P = matrices_From_V(Q, P[0].size1());
    }
    rebuild_Net(P);
    P_Deg += t_u;
    Q_Deg += t_v;
    U_Knot = Uh;
    V_Knot = Vh;
    // Needs the raised degree and the N_Ctrl set by rebuild_Net, hence its place at the end.
    M_Knot_U = P_Deg + N_Ctrl + 1;
    M_Knot_V = Q_Deg + M_Ctrl + 1;
}

void Nurbs2D::insert_Knots(NurbsVector X_u, NurbsVector X_v) {
    // Both lists are checked before anything changes, so a bad v list cannot leave a patch refined
    // in u alone.
    check_Insertion_List(X_u, U_Knot, P_Deg, N_Ctrl, "u");
    check_Insertion_List(X_v, V_Knot, Q_Deg, M_Ctrl, "v");

    std::vector<NurbsMatrix> P = gather_Homogeneous();
    NurbsVector Ubar = U_Knot, Vbar = V_Knot;
    if (X_u.size() > 0) {
        Points Q;
        refine_Curves(points_Along_U(P), P_Deg, U_Knot, X_u, Q, Ubar);
        P = matrices_From_U(Q, M_Ctrl + 1);
    }
    if (X_v.size() > 0) {
        Points Q;
        refine_Curves(points_Along_V(P), Q_Deg, V_Knot, X_v, Q, Vbar);
        P = matrices_From_V(Q, P[0].size1());
    }
    // Runs for empty lists as well, so a view becomes the owner of new, renumbered points in that
    // case too.
    rebuild_Net(P);
    U_Knot = Ubar;
    V_Knot = Vbar;
    M_Knot_U = P_Deg + N_Ctrl + 1;
    M_Knot_V = Q_Deg + M_Ctrl + 1;
}
