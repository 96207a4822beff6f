/*
 * Keeps a control point's coordinates in two forms, plain and multiplied by the weight, so
 * evaluation can sum the weighted form directly; code that writes the public x, y, z or w itself
 * has to update xw, yw and zw too.
 */
#include "math/NURBS_Toolbox/CtrlPt.h"

CtrlPt::CtrlPt(int id_, double x_, double y_, double z_, double w_)
    : id(id_), x(x_), y(y_), z(z_), xw(x_ * w_), yw(y_ * w_), zw(z_ * w_), w(w_), patch(nullptr) {}

CtrlPt::CtrlPt(int id_) : id(id_), x(0.0), y(0.0), z(0.0), xw(0.0), yw(0.0), zw(0.0), w(1.0), patch(nullptr) {}

CtrlPt::CtrlPt(int id_, const CtrlPt& q)
    : id(id_), x(q.x), y(q.y), z(q.z), xw(q.xw), yw(q.yw), zw(q.zw), w(q.w), patch(nullptr) {}

NurbsVector CtrlPt::get_Position() const {
    NurbsVector p(3);
    p(0) = x;
    p(1) = y;
    p(2) = z;
    return p;
}

void CtrlPt::set_Position(NurbsVector position) {
    x = position(0);
    y = position(1);
    z = position(2);
    // The weight stays as it was: with w = 2, a new x of 3 gives xw = 6.
    xw = x * w;
    yw = y * w;
    zw = z * w;
}

NurbsVector CtrlPt::get_Weighted_Position() const {
    NurbsVector p(4);
    p(0) = xw;
    p(1) = yw;
    p(2) = zw;
    p(3) = w;
    return p;
}
