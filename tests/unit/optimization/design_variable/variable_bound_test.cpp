// Variable bounds: how each bound cuts a node variable's pending update,
// the distances of the box and the plane, and the drawings of the bounds.

#include "unit/optimization/OptFixtures.h"

#include "support/LogCapture.h"

#include "optimization/design_variable/OptDesVarNodeVec.h"
#include "optimization/variable_bound/OptVarBound1dAbsScalar.h"
#include "optimization/variable_bound/OptVarBound3dAbsBox.h"
#include "optimization/variable_bound/OptVarBound3dAbsCylinder.h"
#include "optimization/variable_bound/OptVarBound3dPlane.h"
#include "optimization/variable_bound/OptVarBound3dRelSphere.h"
#include "output/OutputBasis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace opt_test;
using Opt::make_Vector3;

namespace {

// A vector variable on its own node at `position` with the initial
// coordinates `initial` and the pending update vector `update`.
struct Variable {
    // Members are destroyed in reverse order, so var goes before the mesh that made the node it
    // was built on.
    Mesh mesh;
    Node* node;
    std::unique_ptr<Opt::OptDesVarNodeVec> var;
    // The bounds default to none because these tests call enforce_Bound on the bound under test
    // directly and just hand it this variable.
    Variable(const Vector3& position, const Vector3& direction, const Vector3& update,
             const Vector3& initial = make_Vector3(0, 0, 0),
             const std::vector<Opt::OptVarBoundBasis*>& bounds = {}) {
        node = mesh.node(1, position(0), position(1), position(2));
        node->set_Node_Vector(INIT_COORD, Opt::to_Vector(initial));
        node->set_Node_Vector(GEOM_UPD, Opt::to_Vector(update));
        var.reset(new Opt::OptDesVarNodeVec(bounds, 0, node, direction, false, 1));
    }
    // Reads the vector stored at the node, while get_Design_Update gives the variable's scalar
    // along its direction. A test can thus check the two views of one cut against each other.
    Vector update() const {
        Vector u;
        node->get_Node_Vector(GEOM_UPD, u);
        return u;
    }
};

// Unit length matters: multiplied by a number it gives an update whose signed length along z is
// that number.
const Vector3 kZ = make_Vector3(0, 0, 1);

}  // namespace

TEST(VariableBound, CutsOfTheScalarSphereAndPlaneBounds) {
    Opt::OptVarBound1dAbsScalar scalar(1, 1.0, -1.0);
    Opt::OptVarBound3dRelSphere sphere(2, 1.0);
    // The normal is given with length 2 on purpose. The last flag makes the side the normal points
    // to, z >= 0, the permitted one.
    Opt::OptVarBound3dPlane plane(3, make_Vector3(0, 0, 0), make_Vector3(0, 0, 2), true);
    // The result is what enforce_Bound returns: 1 where the bound is violated, 0 where the update
    // may stand. Ending exactly on the plane, as in "plane reached", is no violation and gives 0.
    const struct {
        const char* name;
        Opt::OptVarBoundBasis* bound;
        Vector3 position;  // initial position (0, 0, 0)
        double update;     // along z
        int result;
        double cut_update;
    } cases[] = {
        // Moved +0.8 of [-1, 1]: the rest up is 0.2, the rest down 1.8.
        {"scalar up", &scalar, make_Vector3(0, 0, 0.8), 0.5, 1, 0.2},
        {"scalar down", &scalar, make_Vector3(0, 0, 0.8), -2.0, 1, -1.8},
        {"scalar inside", &scalar, make_Vector3(0, 0, 0.8), 0.1, 0, 0.1},
        {"scalar at start", &scalar, make_Vector3(0, 0, 0), 3.0, 1, 1.0},
        // At distance 0.6 of radius 1: 0.4 left either way.
        {"sphere up", &sphere, make_Vector3(0, 0, 0.6), 0.7, 1, 0.4},
        {"sphere down", &sphere, make_Vector3(0, 0, 0.6), -0.7, 1, -0.4},
        {"sphere beyond, no update", &sphere, make_Vector3(0, 0, 1.2), 0.0, 1, 0.0},
        // z = 0.5 moved by -1 ends at -0.5: brought back onto z = 0.
        {"plane crossed", &plane, make_Vector3(0, 0, 0.5), -1.0, 1, -0.5},
        {"plane reached", &plane, make_Vector3(0, 0, 0.5), -0.5, 0, -0.5},
    };
    for (const auto& c : cases) {
        // A new variable for each row, since enforce_Bound shortens the pending update of the one
        // it gets. The three bounds are shared by their rows.
        Variable v(c.position, kZ, c.update * kZ);
        // The return value reports the violation and not a change of the update: at distance 1.2
        // of radius 1 the sphere returns 1, although the zero update stays zero.
        EXPECT_EQ(c.bound->enforce_Bound(v.var.get()), c.result) << c.name;
        EXPECT_NEAR(v.var->get_Design_Update(), c.cut_update, 1e-14) << c.name;
        // With a tolerance of 0.0 the x entry must be exactly zero, so a cut along z may not leak
        // into another axis.
        EXPECT_NEAR(v.update()(0), 0.0, 0.0) << c.name;
    }
    // Distance to the plane; the scalar bound has none.
    Variable at(make_Vector3(4, 5, -0.25), kZ, make_Vector3(0, 0, 0));
    // The distance is signed, negative on the side the normal points away from. It also shows that
    // the normal is scaled to unit length: the plain product with (0, 0, 2) would give -0.5
    // instead of -0.25.
    EXPECT_DOUBLE_EQ(plane.distance2Bound(at.var.get()), -0.25);
    OLVEX_EXPECT_FATAL(scalar.distance2Bound(at.var.get()),
                       "OptVarBoundBasis::distance2Bound: Function not implemented yet!\n.*Exit!");
    // A direction along the plane cannot reach it.
    Variable parallel(make_Vector3(0, 0, -0.5), make_Vector3(1, 0, 0), make_Vector3(1, 0, 0));
    // The variable stands at z = -0.5, on the forbidden side, and moves along x. No multiple of
    // that direction changes z, so the bound has no update to offer and ends the run.
    OLVEX_EXPECT_FATAL(plane.enforce_Bound(parallel.var.get()),
                       "OptVarBound3dPlane::enforce_Bound_positive:\n.*variable direction is parallel to plane, "
                       "projection not possible \\(so far\\).");
}

TEST(VariableBound, BoxKeepsTheVariableInside) {
    // The box spans 0 to 1 on each axis, as the point given is its corner and not its centre. The
    // last flag selects keeping the variable inside.
    Opt::OptVarBound3dAbsBox box(4, 1, 1, 1, make_Vector3(0, 0, 0), 0, 0, 0, true);
    Variable out(make_Vector3(0.5, 0.5, 0.5), kZ, kZ);
    // The return value counts the axes that were clamped. Here z alone would go from 0.5 to 1.5,
    // so half of the unit update is left.
    EXPECT_EQ(box.enforce_Bound(out.var.get()), 1);
    EXPECT_NEAR(out.var->get_Design_Update(), 0.5, 1e-15);
    // Ends at z = 0.99999, just short of the face, so the update must come back bit for bit, which
    // the exact comparison below demands.
    Variable in(make_Vector3(0.5, 0.5, 0.5), kZ, 0.49999 * kZ);
    EXPECT_EQ(box.enforce_Bound(in.var.get()), 0);
    EXPECT_EQ(in.var->get_Design_Update(), 0.49999);
    // Overshooting a corner along the diagonal clamps three axes; the update
    // is shortened to the corner.
    const Vector3 diagonal = make_Vector3(1, 1, 1);
    // The update of length sqrt(3) would end at (1.5, 1.5, 1.5). The corner (1, 1, 1) is half of
    // that away, so a length of 0.5 * sqrt(3), about 0.866, remains.
    Variable corner(make_Vector3(0.5, 0.5, 0.5), diagonal, diagonal);
    EXPECT_EQ(box.enforce_Bound(corner.var.get()), 3);
    EXPECT_NEAR(corner.var->get_Design_Update(), 0.5 * std::sqrt(3.0), 1e-14);

    const struct {
        Vector3 point;
        double distance;
    } distances[] = {{make_Vector3(1.5, .5, .5), 0.5},
                     {make_Vector3(.25, .5, .5), -0.25},
                     {make_Vector3(.5, .5, .5), -0.5},
                     {make_Vector3(.5, .25, .25), -0.25}};
    // Distances are taken to the nearest face, positive outside and negative inside. From (.25,
    // .5, .5) the face x = 0 is 0.25 away; from the centre all six faces are 0.5 away.
    for (const auto& d : distances) {
        Variable v(d.point, kZ, make_Vector3(0, 0, 0));
        EXPECT_DOUBLE_EQ(box.distance2Bound(v.var.get()), d.distance) << d.point(0) << " " << d.point(1) << " " << d.point(2);
    }

    // A direction parallel to the overshot face cannot bring the variable back.
    Variable sideways(make_Vector3(0.5, 0.5, 1.5), make_Vector3(1, 0, 0), make_Vector3(0.1, 0, 0));
    OLVEX_EXPECT_FATAL(box.enforce_Bound(sideways.var.get()),
                       "OptVarBound3dAbsBox::check_Inner_Bound:\n.*variable direction is parallel to a face of "
                       "OPT-BOUND 4, correction not possible! Exit!");
    Opt::OptVarBound3dAbsBox outer(5, 1, 1, 1, make_Vector3(0, 0, 0), 0, 0, 0, false);
    OLVEX_EXPECT_FATAL(outer.enforce_Bound(in.var.get()), "OptVarBound3dAbsBox::enforce_Outer_Bound: not defined yet!");
}

TEST(VariableBound, RotatedBoxActsAndIsDrawnAlike) {
    // Turned a quarter about z: the box axis x runs along -y in space.
    Opt::OptVarBound3dAbsBox box(6, 2, 1, 1, make_Vector3(0, 0, 0), 0, 0, std::acos(0.0), true);
    Variable inside(make_Vector3(0.5, -1, 0.5), kZ, make_Vector3(0, 0, 0));
    EXPECT_EQ(box.enforce_Bound(inside.var.get()), 0);
    EXPECT_LT(box.distance2Bound(inside.var.get()), 0.0);
    Variable outside(make_Vector3(0.5, 1, 0.5), kZ, make_Vector3(0, 0, 0));
    EXPECT_GT(box.distance2Bound(outside.var.get()), 0.0);

    RecordingWriter writer;
    // Drawing and enforcement have to use the same rotation. The extent of the eight drawn corners
    // is therefore compared with the region the two points above were tested against.
    box.write_Bound_Geometry({&writer}, 1);
    ASSERT_EQ(writer.geometry.size(), 8u);
    // The start values lie far beyond the box, so the first corner replaces them all.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& g : writer.geometry)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], g.coords[k]);
            hi[k] = std::max(hi[k], g.coords[k]);
        }
    EXPECT_NEAR(lo[0], 0.0, 1e-15);
    EXPECT_NEAR(hi[0], 1.0, 1e-15);
    EXPECT_NEAR(lo[1], -2.0, 1e-15);
    EXPECT_NEAR(hi[1], 0.0, 1e-15);
    EXPECT_NEAR(lo[2], 0.0, 1e-15);
    EXPECT_NEAR(hi[2], 1.0, 1e-15);
}

TEST(VariableBound, CylinderPushesTheVariableOut) {
    // The axis runs from z = 0 to z = 10 with radius 1, and the last flag false makes the inside
    // the forbidden region.
    Opt::OptVarBound3dAbsCylinder cylinder(7, make_Vector3(0, 0, 0), make_Vector3(0, 0, 10), 1.0, false);
    const Vector3 minus_x = make_Vector3(-1, 0, 0);
    // Would end at (0.5, 0, 5), 0.5 from the axis: cut by 1.001 * 0.5.
    Variable v(make_Vector3(2, 0, 5), minus_x, 1.5 * minus_x);
    EXPECT_EQ(cylinder.enforce_Bound(v.var.get()), 1);
    // The factor 1.001 on the depth of 0.5 puts the variable at x = 1.0005, slightly outside the
    // surface and not on it.
    EXPECT_NEAR(v.var->get_Design_Update(), 1.5 - 0.5005, 1e-14);
    // Beyond the end of the cylinder nothing is cut.
    Variable above(make_Vector3(2, 0, 11), minus_x, 2.0 * minus_x);
    EXPECT_EQ(cylinder.enforce_Bound(above.var.get()), 0);
    EXPECT_EQ(above.var->get_Design_Update(), 2.0);
    // Two equal points give no axis direction, so the constructor has to refuse them.
    OLVEX_EXPECT_FATAL(Opt::OptVarBound3dAbsCylinder(8, make_Vector3(1, 1, 1), make_Vector3(1, 1, 1), 1.0, false),
                       "OptVarBound3dAbsCylinder::OptVarBound3dAbsCylinder:\n.*Points P1 and P2 are equal! Exit!");
    Opt::OptVarBound3dAbsCylinder inner(9, make_Vector3(0, 0, 0), make_Vector3(0, 0, 10), 1.0, true);
    OLVEX_EXPECT_FATAL(inner.enforce_Bound(v.var.get()), "OptVarBound3dAbsCylinder::enforce_Inner_Bound: not defined yet!");
}

TEST(VariableBound, DrawingsOnTheFirstCallOnly) {
    Opt::OptVarBound3dAbsBox box(4, 1, 2, 3, make_Vector3(1, 1, 1), 0, 0, 0, true);
    Opt::OptVarBound3dAbsCylinder cylinder(7, make_Vector3(1, 2, 3), make_Vector3(4, 6, 3), 2.0, false);
    Opt::OptVarBound3dPlane plane(3, make_Vector3(0, 0, 1), make_Vector3(0, 0, 1), false);
    // The cylinder has 31 nodes on each end circle, the last repeating the first, which gives 62
    // nodes and 30 quads between them.
    const struct {
        Opt::OptVarBoundBasis* bound;
        size_t nodes;
        size_t elements;
        const char* mesh;
        int element_type;
    } drawings[] = {{&box, 8, 1, "Box Constraint", 11},
                    {&cylinder, 62, 30, "Cylinder Constraint", 6},
                    {&plane, 4, 1, "Box Constraint", 6}};
    for (const auto& d : drawings) {
        RecordingWriter first, second;
        d.bound->write_Bound_Geometry({&first, &second}, 1);
        // The second call must add nothing, or the counts below would double, the box giving 16
        // nodes instead of 8. Both writers have to be served in the first call.
        d.bound->write_Bound_Geometry({&first, &second}, 2);
        for (RecordingWriter* w : {&first, &second}) {
            ASSERT_EQ(w->geometry.size(), d.nodes) << d.mesh;
            ASSERT_EQ(w->topology.size(), d.elements) << d.mesh;
            for (size_t i = 0; i < d.nodes; ++i) {
                // Node numbers start at 1 in each drawing, and the elements refer to them by these
                // numbers.
                EXPECT_EQ(w->geometry[i].node_id, static_cast<int>(i) + 1);
                EXPECT_EQ(w->geometry[i].data_type, OutputDataType::VARIABLE_BOUNDS);
            }
            EXPECT_EQ(w->topology[0].name, d.mesh);
            EXPECT_EQ(w->topology[0].part_id, d.bound->get_ID());
            EXPECT_EQ(w->topology[0].element_type, d.element_type);
            EXPECT_EQ(w->topology[0].data_type, OutputDataType::VARIABLE_BOUNDS);
        }
    }
    // The cylinder's nodes lie on its two end circles; the mantle closes.
    RecordingWriter w;
    // A new bound is needed, as the one above has used up its first call and would draw nothing
    // more.
    Opt::OptVarBound3dAbsCylinder fresh(7, make_Vector3(1, 2, 3), make_Vector3(4, 6, 3), 2.0, false);
    fresh.write_Bound_Geometry({&w}, 1);
    for (size_t i = 0; i < 62; ++i) {
        const auto& c = w.geometry[i].coords;
        const Vector3 centre = i < 31 ? make_Vector3(1, 2, 3) : make_Vector3(4, 6, 3);
        const Vector3 r = make_Vector3(c[0], c[1], c[2]) - centre;
        EXPECT_NEAR(boost::numeric::ublas::norm_2(r), 2.0, 1e-12) << i;
        // The axis from (1, 2, 3) to (4, 6, 3) is (3, 4, 0) with length 5, hence the unit vector
        // (0.6, 0.8, 0). A zero product keeps the node in the plane of its end circle.
        EXPECT_NEAR(boost::numeric::ublas::inner_prod(r, make_Vector3(0.6, 0.8, 0)), 0.0, 1e-12) << i;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w.geometry[30].coords[k], w.geometry[0].coords[k], 1e-12);
    // The last quad goes along the first circle from 30 to 31 and back along the second, where
    // each number is 31 higher: 62 and 61. Node 31 lies on node 1, which closes the mantle.
    EXPECT_EQ(w.topology[29].node_ids, (std::vector<int>{30, 31, 62, 61}));
    // The plane's square: side 10 around P, in the plane.
    RecordingWriter square;
    Opt::OptVarBound3dPlane(3, make_Vector3(0, 0, 1), make_Vector3(0, 0, 1), false).write_Bound_Geometry({&square}, 1);
    for (const auto& g : square.geometry) {
        EXPECT_NEAR(g.coords[2], 1.0, 1e-15);
        // The corners of a square with side 10 are half a diagonal, 5 * sqrt(2) or about 7.07,
        // from its centre.
        EXPECT_NEAR(std::hypot(g.coords[0], g.coords[1]), 5.0 * std::sqrt(2.0), 1e-12);
    }
}
