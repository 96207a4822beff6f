#ifndef OLVEX_MATH_NURBS_TOOLBOX_CTRLPT_H
#define OLVEX_MATH_NURBS_TOOLBOX_CTRLPT_H

// A control point of a NURBS curve or patch: ID, position, weight and the
// position premultiplied by the weight (the homogeneous point every
// evaluation reads). The registry keys control points by (ID, set ID), with
// the set ID given by the caller.

#include "math/NURBS_Toolbox/NurbsBasis.h"

class Nurbs2D;

class CtrlPt {
public:
    CtrlPt(int id, double x, double y, double z, double w);
    // Position (0, 0, 0), weight 1.
    explicit CtrlPt(int id);
    // q's position, weight and weighted position under a new ID; no patch.
    CtrlPt(int id, const CtrlPt& q);
    ~CtrlPt() {}

    int get_ID() const { return id; }
    // (x, y, z)
    NurbsVector get_Position() const;
    // Sets x, y, z from entries 0, 1, 2 and recomputes the weighted position.
    void set_Position(NurbsVector position);
    // (xw, yw, zw, w)
    NurbsVector get_Weighted_Position() const;
    double get_Weight() const { return w; }
    Nurbs2D* get_Patch() const { return patch; }
    void set_Patch(Nurbs2D* p) { patch = p; }

    // Read directly by the writers and the patch operations.
    int id;
    double x, y, z;
    double xw, yw, zw;
    double w;
    Nurbs2D* patch;  // the patch whose net holds the point, or null
};

#endif
