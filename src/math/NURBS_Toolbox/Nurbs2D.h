#ifndef OLVEX_MATH_NURBS_TOOLBOX_NURBS2D_H
#define OLVEX_MATH_NURBS_TOOLBOX_NURBS2D_H

// A NURBS surface patch: degrees and knot vectors in u and v and a control
// net of weighted control points, Ctrl_Net[i][j] with u index i and v index j.
// The patch owns the points of its net and deletes them with itself, unless
// it is built as a view of points kept elsewhere (the input's control points
// belong to the registry); a refinement gives it new points of its own.
//
// In a knot span (span_u, span_v) the non-zero shape function with local u
// index a and v index b belongs to Ctrl_Net[span_u - P_Deg + a][span_v - Q_Deg + b];
// lists number it k = b * (P_Deg + 1) + a, matrices put it at (a, b).
// A span argument of 0 means that the span is searched.

#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/NurbsBasis.h"

#include <string>
#include <vector>

class Nurbs2D : public NurbsBasis {
public:
    typedef std::vector<std::vector<CtrlPt*>> CtrlNet;

    // pu = [N_Ctrl, P_Deg, R_Dim], pv = [M_Ctrl, Q_Deg]; net has N_Ctrl + 1
    // rows of M_Ctrl + 1 points; the patch takes the points over, or with
    // owns_points clear only refers to them.
    Nurbs2D(int id, const std::vector<int>& pu, const std::vector<int>& pv, const std::vector<double>& U,
            const std::vector<double>& V, const CtrlNet& net, bool owns_points = true);
    // Deep copy with a generated ID and new points numbered 1, 2, ... (u fastest).
    Nurbs2D(const Nurbs2D& other);
    Nurbs2D& operator=(const Nurbs2D&) = delete;
    ~Nurbs2D();

    int get_N_Ctrl() const { return N_Ctrl; }
    int get_M_Ctrl() const { return M_Ctrl; }
    int get_P_Deg() const { return P_Deg; }
    int get_Q_Deg() const { return Q_Deg; }
    int get_M_Knot_U() const { return M_Knot_U; }
    int get_M_Knot_V() const { return M_Knot_V; }
    int get_R_Dim() const { return R_Dim; }
    NurbsVector get_Knot_Vector_U() const { return U_Knot; }
    NurbsVector get_Knot_Vector_V() const { return V_Knot; }
    // A copy of the net (the same point pointers).
    CtrlNet get_Ctrl_Net() const { return Ctrl_Net; }
    // ru = (U[0], U[N_Ctrl + 1]), rv = (V[0], V[M_Ctrl + 1])
    void get_Param_Range(NurbsVector& ru, NurbsVector& rv) const;
    void get_Param_Range(double& u_first, double& u_last, double& v_first, double& v_last) const;

    // R_Dim + 1 entries: the point, then 0.
    NurbsVector eval_Surface_Point(double u, double v) const;
    void eval_Surface_Point(NurbsVector& point, double u, double v) const { point = eval_Surface_Point(u, v); }
    // One (k + 1) x (l + 1) matrix per homogeneous component (xw, yw, zw, w).
    void eval_Derivative_4D_Bspline(std::vector<NurbsMatrix>& Aw, double u, double v, int k, int l) const;
    // SKL[a][b] = d^(a+b) S / du^a dv^b (R_Dim entries); SKL[0][0] is the point.
    void eval_Local_Derivatives(std::vector<std::vector<NurbsVector>>& SKL, double u, double v, int _kth,
                                int _lth) const;
    // [0] = dS/du, [1] = dS/dv
    void eval_Surface_Tangents(std::vector<NurbsVector>& tangents, double u, double v) const;
    // Newton search of (u, v) at which coordinate c1 equals t1 and c2 equals t2 (1 = x).
    NurbsVector eval_Local_Parameter(int c1, int c2, double t1, double t2, double ustart, double vstart,
                                     int max_iter, double tol_rel) const;
    void eval_Local_Parameter(NurbsVector& uv, int c1, int c2, double t1, double t2, double ustart, double vstart,
                              int max_iter, double tol_rel) const {
        uv = eval_Local_Parameter(c1, c2, t1, t2, ustart, vstart, max_iter, tol_rel);
    }
    // 3 x 2: columns dS/du and dS/dv, rows x, y, z.
    NurbsMatrix eval_Jacobian(int span_u, int span_v, double u, double v) const;
    // (P_Deg + 1) x (Q_Deg + 1) rational basis functions R(a, b).
    NurbsMatrix eval_Shape_Functions(int span_u, int span_v, double u, double v) const;
    // dR: n x 2 (d/du, d/dv); ddR: n x 3 (d2/du2, d2/dv2, d2/dudv); rows k = b (P_Deg + 1) + a.
    void eval_Shape_Function_Derivatives(int span_u, int span_v, double u, double v, NurbsMatrix& dR,
                                         NurbsMatrix& ddR) const;
    // t = dS/du (dir 0) or dS/dv (dir 1). Mode 0: A = |t| R; mode 1: A, B, C = t_x R, t_y R, t_z R.
    void eval_Line_Shape_Functions(int span_u, int span_v, double u, double v, int dir, int mode, NurbsMatrix& A,
                                   NurbsMatrix& B, NurbsMatrix& C) const;
    // g = dS/du x dS/dv; nrm = g / |g|, A = |g| R.
    void eval_Area_Shape_Functions(int span_u, int span_v, double u, double v, NurbsVector& nrm,
                                   NurbsMatrix& A) const;

    // Raises the degrees by t_u and t_v without changing the surface.
    void elevate_Degree(int t_u, int t_v);
    // Inserts the sorted knot lists X_u and X_v without changing the surface.
    void insert_Knots(NurbsVector X_u, NurbsVector X_v);

    // Plot script stem + ".m": n sampling intervals per direction, points of
    // interest as rows (u, v).
    void write_Matlab_Script(std::string stem, int n, const NurbsMatrix& poi) const;
    // The patch as NURBS input blocks, stem + ".txt".
    void write_Nurbs_Block(std::string stem) const;

private:
    // Deletes every point of the net once.
    static void delete_Points(const CtrlNet& net);
    // Searches a span of 0 and checks a given one.
    void resolve_Spans(int& span_u, int& span_v, double u, double v) const;
    // R, dR/du, dR/dv of the span and the 3 x 2 tangent matrix.
    void eval_First_Order(int span_u, int span_v, double u, double v, NurbsMatrix& R, NurbsMatrix& Ru,
                          NurbsMatrix& Rv, NurbsMatrix& J) const;
    // Homogeneous net as four matrices (xw, yw, zw, w).
    std::vector<NurbsMatrix> gather_Homogeneous() const;
    // Replaces the net by new points made from the four homogeneous matrices.
    void rebuild_Net(const std::vector<NurbsMatrix>& Qw);

    int N_Ctrl;
    int M_Ctrl;
    int P_Deg;
    int Q_Deg;
    int M_Knot_U;
    int M_Knot_V;
    int R_Dim;
    bool Owns_Points;
    NurbsVector U_Knot;
    NurbsVector V_Knot;
    CtrlNet Ctrl_Net;
};

#endif
