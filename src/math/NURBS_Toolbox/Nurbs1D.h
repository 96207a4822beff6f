#ifndef OLVEX_MATH_NURBS_TOOLBOX_NURBS1D_H
#define OLVEX_MATH_NURBS_TOOLBOX_NURBS1D_H

// A NURBS curve: degree, knot vector and a list of weighted control points,
// which the curve owns unless it is built as a view of points kept elsewhere
// (the input's control points belong to the registry). Points are evaluated in homogeneous coordinates
// (xw, yw, zw, w); the point space has R_Dim = 3 coordinates.

#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/NurbsBasis.h"

#include <string>
#include <vector>

class Nurbs1D : public NurbsBasis {
public:
    // par = [N_Ctrl, P_Deg, R_Dim]; U must hold N_Ctrl + P_Deg + 2 knots and
    // points at least N_Ctrl + 1 points (the first N_Ctrl + 1 are the curve's).
    // With owns_points clear the curve never deletes them.
    Nurbs1D(int id, const std::vector<int>& par, const std::vector<double>& U, const std::vector<CtrlPt*>& points,
            bool owns_points = true);
    // Deletes the curve's N_Ctrl + 1 control points when it owns them.
    ~Nurbs1D();
    Nurbs1D(const Nurbs1D&) = delete;
    Nurbs1D& operator=(const Nurbs1D&) = delete;

    int get_N_Ctrl() const { return N_Ctrl; }
    int get_P_Deg() const { return P_Deg; }
    int get_M_Knot() const { return M_Knot; }
    int get_R_Dim() const { return R_Dim; }
    const NurbsVector& get_Knot_Vector() const { return U_Knot; }
    const std::vector<CtrlPt*>& get_Ctrl_Pts() const { return Ctrl_Pts; }

    // (U[0], U[M_Knot - P_Deg])
    NurbsVector get_Param_Range() const;
    void get_Param_Range(double& u_first, double& u_last) const;
    // R_Dim + 1 entries: the point, then 1.
    NurbsVector eval_Curve_Point(double u) const;
    void eval_Curve_Point(NurbsVector& point, double u) const { point = eval_Curve_Point(u); }
    // (k + 1) x (R_Dim + 1): row a = a-th derivative of (xw, yw, zw, w).
    void eval_Derivative_4D_Bspline(NurbsMatrix& Aw, int k, double u) const;
    // (k + 1) x (R_Dim + 1): row a = a-th derivative of the curve point, last entry 0.
    void eval_Curve_Derivatives(NurbsMatrix& CK, int k, double u) const;
    // (n + 1) x (R_Dim + 1): the parameter, then the point, from the first to the last knot.
    void eval_Curve_Point_Table(NurbsMatrix& table, int n) const;
    // Newton search of the parameter at which coordinate c (1 = x) equals t.
    double eval_Local_Parameter(int c, double t, double ustart, int max_iter, double tol_rel) const;

    // Plot script stem + ".m" with n sampling intervals and the curve points
    // and first derivatives at the parameters poi.
    void write_Matlab_Script(std::string stem, int n, const NurbsVector& poi) const;

private:
    void check_Order(int k) const;

    int N_Ctrl;
    int P_Deg;
    int M_Knot;
    int R_Dim;
    bool Owns_Points;
    NurbsVector U_Knot;
    std::vector<CtrlPt*> point_list;
    std::vector<CtrlPt*> Ctrl_Pts;
};

#endif
