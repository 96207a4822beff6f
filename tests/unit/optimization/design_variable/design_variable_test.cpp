// Design variables on nodes and node loads, and the design-space boundary
// markers: directions, finite-difference moves, design updates, the
// neighbourhood of a variable and its discretization weight.

#include "unit/optimization/OptFixtures.h"

#include "support/LogCapture.h"

#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "optimization/design_variable/OptDesVarNodeDir.h"
#include "optimization/design_variable/OptDesVarNodeNDir.h"
#include "optimization/design_variable/OptDesVarNodePlane.h"
#include "optimization/design_variable/OptDesVarNodeSpacebound.h"
#include "optimization/design_variable/OptDesVarNodeVec.h"
#include "optimization/design_variable/load/OptDesVarNodeLoad.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/OutputBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace opt_test;

namespace {

// Builds small meshes in memory, puts design variables on their nodes or on a node load, and
// checks what a move, a design update or a print leaves behind. A disturbance is a trial shift
// that is taken back with undisturb, while a design update is first stored and reaches the
// geometry or load when it is applied. Node variables keep that update as the GEOM_UPD vector of
// the node, so the tests read it back from either side. Printed results are caught by a
// RecordingWriter, which collects them over several calls. The helpers report the direction, the
// update and component-wise differences.
void expect_Near(const Vector& actual, const std::vector<double>& expected, double tolerance, const std::string& what) {
    ASSERT_EQ(actual.size(), 3u) << what;
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual(i), expected[i], tolerance) << what << ", component " << i;
}

// The validity flag is checked without stopping the test, so a failure here is followed by the
// caller's own comparison, where expect_Near also catches a vector that does not have three
// components.
Vector direction_Of(Opt::OptDesVarBasis& v) {
    Vector d;
    bool valid = false;
    v.get_Current_Direction(d, valid);
    EXPECT_TRUE(valid);
    return d;
}

// Reads the update from the node and not through the variable, which shows that the variable's
// update methods write to the node itself.
Vector update_Of(Node* node) {
    Vector u;
    EXPECT_TRUE(node->get_Node_Vector(GEOM_UPD, u));
    return u;
}

// No test in this file depends on bounds, so the constructors that ask for a list get this empty
// one.
const std::vector<Opt::OptVarBoundBasis*> kNoBounds;

}  // namespace

TEST(NodeDesignVariable, DirectionsOfTheNodeKinds) {
    // The component of the unit vector along (-1, 1, 0), needed for the PLANE case below.
    const double r = 1.0 / std::sqrt(2.0);
    Mesh mesh;
    Node* centre = mesh.node(100, 0, 0, 0);
    Node* east = mesh.node(101, 1, 0, 0);
    Node* north = mesh.node(102, 0, 1, 0);
    Node* west = mesh.node(103, -1, 0, 0);
    Node* south = mesh.node(104, 0, -1, 0);

    // The normal of a ring sums current x previous: counter-clockwise seen
    // from +z points down, clockwise up.
    Opt::OptDesVarNodeNDir ccw(kNoBounds, 0, centre, {east, north, west, south}, false);
    Opt::OptDesVarNodeNDir cw(kNoBounds, 0, centre, {east, south, west, north}, false);
    // With the centre at the origin, north x east = (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The
    // following pairs of the ring give the same vector, so the normalised sum is -1 in z however
    // many pairs are added.
    expect_Near(direction_Of(ccw), {0, 0, -1}, 1e-15, "NDIR counter-clockwise");
    expect_Near(direction_Of(cw), {0, 0, 1}, 1e-15, "NDIR clockwise");
    // The same geometry gives the same unit normal after a design update.
    ccw.update_Design();
    expect_Near(direction_Of(ccw), {0, 0, -1}, 1e-15, "NDIR after update_Design");
    // A ring node moved onto the node gives no direction: the previous
    // normal is kept.
    {
        olvex_test::LogCapture log;
        // North now coincides with the centre, so its vector in the ring is zero. West and south
        // still span the plane, which means that one collapsed ring node is enough for the new
        // normal to be discarded.
        north->set_Coords(0, 0, 0);
        ccw.update_Design();
        // The tolerance is zero because the old direction has to survive unchanged and must not be
        // computed again.
        expect_Near(direction_Of(ccw), {0, 0, -1}, 0.0, "NDIR after a degenerate update");
        // Comparing the whole list also fixes that the update gives one warning and no more. The
        // parentheses around the expected vector keep the preprocessor from splitting the macro
        // arguments at the commas inside the braces.
        EXPECT_EQ(log.messages("warning"),
                  (std::vector<std::string>{"OptDesVarNodeNDir::update_Design:",
                                            "The normal of node 100 has no valid length; the previous direction is "
                                            "kept."}));
        north->set_Coords(0, 1, 0);
    }

    // The plane direction t x a + t x b of the director (0, 0, 1) with the
    // plane nodes at (1, 0, 0) and (0, 1, 0) relative to the node.
    Mesh grid;
    grid.grid(false);
    // The node list counts from 0 and the IDs of the grid from 1, so nodes[4] is node 5, the
    // centre at (1, 1, 0). In the same way nodes[5] and nodes[7] are nodes 6 and 8, its neighbours
    // in x and y.
    Node* node5 = grid.nodes[4];
    expect_Near(Opt::to_Vector(node5->get_Director()), {0, 0, 1}, 1e-15, "director of the flat grid");
    Opt::OptDesVarNodePlane plane(kNoBounds, 0, node5, grid.nodes[5], grid.nodes[7], false);
    // Here t x a = (0, 0, 1) x (1, 0, 0) = (0, 1, 0) and t x b = (0, 0, 1) x (0, 1, 0) = (-1, 0,
    // 0). Their sum (-1, 1, 0) has length sqrt(2), which gives (-r, r, 0).
    expect_Near(direction_Of(plane), {-r, r, 0}, 1e-15, "PLANE");

    // The vector kind reports its update signed along its direction.
    Opt::OptDesVarNodeVec along_z(kNoBounds, 0, centre, Opt::make_Vector3(0, 0, 5), false, 3);
    expect_Near(direction_Of(along_z), {0, 0, 1}, 0.0, "VEC scaled to unit length");
    EXPECT_EQ(along_z.get_Input_Tag(), 3);
    // The last row lies across the direction: its dot product with (0, 0, 1) is 0, so the reported
    // update is 0 although the vector has length 3.
    const struct {
        std::vector<double> update;
        double reported;
    } updates[] = {{{0, 0, 2}, 2.0}, {{0, 0, -2}, -2.0}, {{0, 0, 0}, 0.0}, {{3, 0, 0}, 0.0}};
    for (const auto& c : updates) {
        centre->set_Node_Vector(GEOM_UPD, vec(c.update[0], c.update[1], c.update[2]));
        EXPECT_EQ(along_z.get_Design_Update(), c.reported) << c.update[2];
    }
}

TEST(NodeDesignVariable, DisturbAndUndisturbRestoreTheNodeForEveryKind) {
    // A curved membrane without symmetry about the centre: the centre and
    // its east neighbour lifted, so the director of the centre changes when
    // the centre moves.
    Mesh mesh;
    mesh.grid(false, 0.3);
    mesh.nodes[5]->set_Coords(2.0, 1.0, 0.5);
    Node* node5 = mesh.nodes[4];
    using Maker = std::function<Opt::OptDesVarBasis*()>;
    const struct {
        const char* kind;
        Maker make;
    } kinds[] = {
        {"DIR", [&] { return new Opt::OptDesVarNodeDir(kNoBounds, 0, node5, false, 1); }},
        {"NDIR", [&] { return new Opt::OptDesVarNodeNDir(kNoBounds, 0, node5, {mesh.nodes[5], mesh.nodes[7], mesh.nodes[3]}, false); }},
        {"PLANE", [&] { return new Opt::OptDesVarNodePlane(kNoBounds, 0, node5, mesh.nodes[5], mesh.nodes[7], false); }},
        {"VEC", [&] { return new Opt::OptDesVarNodeVec(kNoBounds, 0, node5, Opt::make_Vector3(1, 2, 3), false, 1); }},
    };
    for (const auto& k : kinds) {
        std::unique_ptr<Opt::OptDesVarBasis> v(k.make());
        const Vector before = v->get_Position();
        const Vector director_before = Opt::to_Vector(node5->get_Director());
        v->disturb_By(0.25);
        EXPECT_TRUE(v->is_Disturbed()) << k.kind;
        EXPECT_EQ(v->get_Disturbance(), 0.25) << k.kind;
        const Vector moved = v->get_Position() - before;
        // The node travels exactly the requested distance, which holds only for a unit direction.
        // The VEC case is built from (1, 2, 3), of length sqrt(14), and would move too far if that
        // were not normalised.
        EXPECT_NEAR(boost::numeric::ublas::norm_2(moved), 0.25, 1e-14) << k.kind;
        if (std::string(k.kind) == "DIR") {
            // The director has turned with the node: taking back the
            // current director would leave the node elsewhere.
            EXPECT_GT(boost::numeric::ublas::norm_2(Opt::to_Vector(node5->get_Director()) - director_before), 1e-4);
        }
        v->undisturb();
        EXPECT_FALSE(v->is_Disturbed()) << k.kind;
        EXPECT_EQ(v->get_Disturbance(), 0.0) << k.kind;
        // The move is added and then subtracted in floating point, so the position returns to
        // within rounding and is not compared bit for bit. The next kind in the table starts from
        // this restored node.
        expect_Near(v->get_Position(), std_Of(before), 1e-14, k.kind);
        expect_Near(Opt::to_Vector(node5->get_Director()), std_Of(director_before), 1e-14, k.kind);
    }
}

TEST(NodeDesignVariable, DesignUpdatesOnTheNodeVector) {
    Mesh mesh;
    Node* node = mesh.node(1, 0, 0, 0);
    Opt::OptDesVarNodeVec v(kNoBounds, 0, node, Opt::make_Vector3(0, 0, 1), false, 1);

    // Shrinks along the direction, whichever way the update points.
    node->set_Node_Vector(GEOM_UPD, vec(0, 0, 1));
    // The amount is taken off the length of the update: 1 - 0.3 = 0.7. The zero update below has
    // no sign to shrink against and ends at +0.3 along the direction, so the call does not stop at
    // zero.
    v.reduce_Design_Update(0.3);
    expect_Near(update_Of(node), {0, 0, 0.7}, 1e-15, "reduce a positive update");
    node->set_Node_Vector(GEOM_UPD, vec(0, 0, 0));
    v.reduce_Design_Update(0.3);
    expect_Near(update_Of(node), {0, 0, 0.3}, 1e-15, "reduce a zero update");

    v.set_Design_Update(2.0);
    v.add_Design_Update(-0.5);
    expect_Near(update_Of(node), {0, 0, 1.5}, 0.0, "set and add");
    v.invert_Design_Update();
    // The inverted value is read through the variable and the second inversion through the node,
    // so both views of the same stored update are covered. The values 2, 0.5 and 1.5 are exact in
    // binary, hence the zero tolerance.
    expect_Near(v.get_Design_Update_Vec(), {0, 0, -1.5}, 0.0, "inverted");
    v.invert_Design_Update();
    expect_Near(update_Of(node), {0, 0, 1.5}, 0.0, "inverted twice");

    // Node without an update vector, or without initial coordinates.
    Node* bare = mesh.node(2, 0, 0, 0);
    // Building the variable needs neither the update vector nor the initial coordinates. The fatal
    // error comes from the first call that asks for one of them.
    Opt::OptDesVarNodeDir dir(kNoBounds, 0, bare, false, 1);
    OLVEX_EXPECT_FATAL(dir.get_Design_Update(),
                       "OptDesVarNodeBasis::get_Design_Update\n.*call for design update failed.");
    Vector p;
    OLVEX_EXPECT_FATAL(dir.get_initial_value(p),
                       "OptDesVarNodeBasis::get_initial_value:\n.*Call for initial coordinates failed.");
}

TEST(NodeLoadDesignVariable, ValuesFollowDisturbanceAndUpdate) {
    Mesh mesh;
    Node* a = mesh.node(1, 0, 0, 0);
    Node* b = mesh.node(2, 1, 0, 0);
    Node* c = mesh.node(3, 2, 0, 0);
    LoadCurveConst curve(1, 1.0);
    // One direction and one value per node. The variable shifts the three values by a common
    // amount and leaves the differences between them as they are.
    NodeLoad load(7, "FORCE", {a, b, c}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.0, 0.0, -10.0}, &curve);
    Opt::OptDesVarNodeLoad v(kNoBounds, &load, false);
    EXPECT_EQ(v.get_Category(), 1);
    EXPECT_EQ(v.comp_Discretization_Sensi_Weight_Fac(), 1.0);
    EXPECT_TRUE(v.get_Influenced_Elements().empty());

    v.disturb_By(0.5);
    // The disturbance is added with its sign and does not scale the load: -10 + 0.5 = -9.5, so a
    // negative value becomes smaller in magnitude.
    EXPECT_EQ(load.get_Values_Vec(), (std::vector<double>{0.5, 0.5, -9.5}));
    v.undisturb();
    EXPECT_EQ(load.get_Values_Vec(), (std::vector<double>{0.0, 0.0, -10.0}));

    // The update reaches the load only through update_Design or its scaled form.
    v.set_Design_Update(2.0);
    EXPECT_EQ(load.get_Values_Vec(), (std::vector<double>{0.0, 0.0, -10.0}));
    // Adds 0.5 * 2 = 1 to the values and keeps the stored update at 2. The update_Design that
    // follows therefore adds the full 2 on top: 0 + 1 + 2 = 3 and -10 + 1 + 2 = -7.
    v.apply_Scaled_Design_Update(0.5);
    EXPECT_EQ(load.get_Values_Vec(), (std::vector<double>{1.0, 1.0, -9.0}));
    v.update_Design();
    EXPECT_EQ(load.get_Values_Vec(), (std::vector<double>{3.0, 3.0, -7.0}));

    // The scalar base: a zero update grows by the amount.
    v.set_Design_Update(0.0);
    v.reduce_Design_Update(0.4);
    EXPECT_EQ(v.get_Design_Update(), 0.4);
    // The update is now 0.4 and positive, so the same call shrinks it to exactly 0, where the
    // first call had moved it away from 0.
    v.reduce_Design_Update(0.4);
    EXPECT_EQ(v.get_Design_Update(), 0.0);

    // A load on three nodes prints nothing.
    RecordingWriter writer;
    v.print_Yourself(&writer, 1, "load", "opt");
    EXPECT_TRUE(writer.outputs.empty());
    NodeLoad single(8, "FORCE", {a}, {{0, 0, 2}}, {4.0}, &curve);
    Opt::OptDesVarNodeLoad one(kNoBounds, &single, false);
    one.set_Design_Update(3.0);
    one.print_Yourself(&writer, 1, "load", "opt");
    one.print_Design_Update(&writer, 1, "update", "opt");
    ASSERT_EQ(writer.outputs.size(), 2u);
    // The arrow is the unit direction of the load: neither the length 2 of the given direction (0,
    // 0, 2) nor the load value 4 enters it. The update print scales the same unit vector by 3.
    EXPECT_EQ(writer.outputs[0].values, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(writer.outputs[1].values, (std::vector<double>{0, 0, 3}));
    EXPECT_EQ(writer.outputs[1].result_name, "updateNodeLoad");
}

TEST(SpaceboundMarker, RefusesToMoveAndPrintsTwiceTheDirector) {
    Mesh mesh;
    mesh.grid(false);
    Opt::OptDesVarNodeSpacebound marker(mesh.nodes[4]);
    // The category tells the kinds apart: the node-load variable above reports 1 and this marker
    // 2.
    EXPECT_EQ(marker.get_Category(), 2);
    EXPECT_EQ(marker.get_Node_ID(), 5);
    expect_Near(marker.get_Position(), {1, 1, 0}, 0.0, "position");
    RecordingWriter writer;
    marker.print_Yourself(&writer, 1, "bounds", "opt");
    ASSERT_EQ(writer.outputs.size(), 1u);
    EXPECT_EQ(writer.outputs[0].node_id, 5);
    EXPECT_EQ(writer.outputs[0].values, (std::vector<double>{0, 0, 2}));
    EXPECT_EQ(writer.outputs[0].data_type, OutputDataType::DESIGN_VARIABLES);
    // Three lines each: the operation's own heading, then the reason.
    const char* const reason[] = {"This function should not be called for a design variable of",
                                  "type 'OptDesVarNodeSpacebound'"};
    // The heading names the operation that was refused while the two reason lines stay the same,
    // so they are kept in one array for both checks.
    OLVEX_EXPECT_FATAL_LINES(marker.disturb_By(1.0),
                             (std::vector<std::string>{"OptDesVarNodeSpacebound::disturb_By:", reason[0], reason[1]}));
    OLVEX_EXPECT_FATAL_LINES(
        marker.update_Design(),
        (std::vector<std::string>{"OptDesVarNodeSpacebound::update_Design:", reason[0], reason[1]}));
}

TEST(NodeDesignVariable, NeighboursElementsAndWeightOnAGrid) {
    for (bool quads : {true, false}) {
        Mesh mesh;
        mesh.grid(quads);
        std::vector<Opt::OptDesVarBasis*> variables;
        for (Node* n : mesh.nodes)
            variables.push_back(new Opt::OptDesVarNodeVec(kNoBounds, 0, n, Opt::make_Vector3(0, 0, 1), false, 1));
        // The search starts at the variable's running number: pad the list so
        // that positions equal running numbers, whatever ran before.
        std::vector<Opt::OptDesVarBasis*> all;
        // If this number is 12, twelve pad entries put the nine variables at positions 12 to 20
        // and the centre at 16. The pads are one marker repeated, and the nine neighbours expected
        // below show that it is not picked up although it stands on the centre node.
        const int first = variables.front()->get_Running_Number();
        std::unique_ptr<Opt::OptDesVarNodeSpacebound> pad(new Opt::OptDesVarNodeSpacebound(mesh.nodes[4]));
        all.assign(static_cast<size_t>(first), pad.get());
        all.insert(all.end(), variables.begin(), variables.end());

        Opt::OptDesVarBasis* centre = variables[4];
        centre->detect_Neig_Des_Var(all);
        const auto& neighbours = centre->get_Neighbours();
        ASSERT_EQ(neighbours.size(), 9u);
        EXPECT_EQ(neighbours.front(), centre);
        std::vector<int> ids;
        for (Opt::OptDesVarBasis* n : neighbours) ids.push_back(n->get_Node_ID());
        // The order shows how the search runs: the variable itself first, then one step back and
        // one step forward in turn, so 5, then 4 and 6, then 3 and 7, and so on outwards.
        EXPECT_EQ(ids, (std::vector<int>{5, 4, 6, 3, 7, 2, 8, 1, 9}));
        // The corner sees its own element only.
        variables[0]->detect_Neig_Des_Var(all);
        ids.clear();
        for (Opt::OptDesVarBasis* n : variables[0]->get_Neighbours()) ids.push_back(n->get_Node_ID());
        EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5}));

        std::vector<int> element_ids;
        for (ElementBasis* e : centre->get_Influenced_Elements()) element_ids.push_back(e->get_ID());
        EXPECT_EQ(element_ids, (std::vector<int>{1, 2, 3, 4})) << (quads ? "quads" : "membranes");
        // The centre belongs to four unit elements and the corner to one, which gives the weights
        // 4 and 1 for both element types.
        EXPECT_NEAR(centre->comp_Discretization_Sensi_Weight_Fac(), 4.0, 1e-13) << (quads ? "quads" : "membranes");
        EXPECT_NEAR(variables[0]->comp_Discretization_Sensi_Weight_Fac(), 1.0, 1e-13);
        // The variables were made with new and the lists hold plain pointers, so they are freed
        // here, once per entry of variables. The pad belongs to its unique_ptr and must not be
        // deleted through the padded list.
        for (Opt::OptDesVarBasis* v : variables) delete v;
    }
}

TEST(NodeDesignVariable, PrintsDirectionAndGradients) {
    Mesh mesh;
    Node* node = mesh.node(4, 0, 0, 0);
    // The direction (0, 2, 0) is normalised to (0, 1, 0), and the flag true marks a BOUNDVAR,
    // whose arrow is printed at half length. The gradient vector further down is the scalar -3
    // times the full unit direction.
    Opt::OptDesVarNodeVec v(kNoBounds, 0, node, Opt::make_Vector3(0, 2, 0), true, 1);
    RecordingWriter writer;
    v.print_Yourself(&writer, 1, "var", "opt");
    ASSERT_EQ(writer.outputs.size(), 1u);
    EXPECT_EQ(writer.outputs[0].values, (std::vector<double>{0, 0.5, 0}));  // BOUNDVAR: half the arrow
    v.set_Pure_Gradient(-3.0);
    Vector g;
    bool valid = false;
    v.get_Pure_Gradient_Vec(g, valid);
    EXPECT_TRUE(valid);
    expect_Near(g, {0, -3, 0}, 0.0, "pure gradient vector");
}

TEST(NodeDesignVariable, SurfaceSlaveNodesFollowHalfTheDisturbance) {
    Mesh mesh;
    mesh.grid(false);
    Node* master = mesh.nodes[4];
    // This node sits at the origin, so its coordinates after a disturbance are at the same time
    // its displacement.
    Node* surface_slave = mesh.nodes[0];          // in a membrane: on a surface
    Node* loose_slave = mesh.node(50, 5, 5, 5);   // in no element
    surface_slave->set_master_nodes({master});
    loose_slave->set_master_nodes({master});
    const struct {
        const char* kind;
        std::function<Opt::OptDesVarNodeBasis*()> make;
        // The fraction of the master's move that the surface slave is expected to make. PLANE
        // still lists the slave but does not carry it along, hence 0.
        double slave_share;
    } kinds[] = {
        {"VEC", [&] { return new Opt::OptDesVarNodeVec(kNoBounds, 0, master, Opt::make_Vector3(0, 0, 1), false, 1); }, 0.5},
        {"DIR", [&] { return new Opt::OptDesVarNodeDir(kNoBounds, 0, master, false, 1); }, 0.5},
        {"PLANE", [&] { return new Opt::OptDesVarNodePlane(kNoBounds, 0, master, mesh.nodes[5], mesh.nodes[7], false); }, 0.0},
    };
    for (const auto& k : kinds) {
        std::unique_ptr<Opt::OptDesVarNodeBasis> v(k.make());
        ASSERT_EQ(v->get_Surface_Slave_Nodes(), std::vector<Node*>{surface_slave}) << k.kind;
        // Taken before the disturbance, so the expected slave position rests on the undisturbed
        // direction. For VEC it is 0.5 * 0.4 * (0, 0, 1) = (0, 0, 0.2).
        const Vector d = direction_Of(*v);
        v->disturb_By(0.4);
        expect_Near(Opt::to_Vector(Opt::coords_Of(surface_slave)),
                    {k.slave_share * 0.4 * d(0), k.slave_share * 0.4 * d(1), k.slave_share * 0.4 * d(2)}, 1e-15,
                    k.kind);
        expect_Near(Opt::to_Vector(Opt::coords_Of(loose_slave)), {5, 5, 5}, 0.0, k.kind);
        v->undisturb();
        expect_Near(Opt::to_Vector(Opt::coords_Of(surface_slave)), {0, 0, 0}, 1e-15, k.kind);
        expect_Near(Opt::to_Vector(Opt::coords_Of(master)), {1, 1, 0}, 1e-15, k.kind);
    }
}

TEST(NodeDesignVariable, GradientOutputByType) {
    Mesh mesh;
    Node* node = mesh.node(4, 0, 0, 0);
    Opt::OptDesVarNodeVec v(kNoBounds, 0, node, Opt::make_Vector3(1, 0, 0), false, 1);
    // The problem index selects the variable's entry in the global gradient. Entry 1 holds -2.5,
    // and times the direction (1, 0, 0) this prints (-2.5, 0, 0).
    v.set_Problem_Index(1);
    GlobalVectorC gradient(2);
    gradient.set_Value_At(1, -2.5);
    RecordingWriter writer;
    v.print_From_Global_Grad_Vec(gradient, OutputDataType::SMOOTH_GRADIENT, &writer, 1, "grad", "opt");
    ASSERT_EQ(writer.outputs.size(), 1u);
    EXPECT_EQ(writer.outputs[0].values, (std::vector<double>{-2.5, 0, 0}));
    EXPECT_EQ(writer.outputs[0].data_type, OutputDataType::SMOOTH_GRADIENT);
    // DESIGN_VARIABLES is an output type in its own right, but it does not name a gradient, so
    // this call ends in a fatal error and does not print under a wrong label.
    OLVEX_EXPECT_FATAL(v.print_From_Global_Grad_Vec(gradient, OutputDataType::DESIGN_VARIABLES, &writer, 1, "g", "o"),
                       "OptDesVarNodeVec::OptDesVarNodeDir::print_From_Global_Vec\n.*Unknown gradient type "
                       "specified for output!");
}
