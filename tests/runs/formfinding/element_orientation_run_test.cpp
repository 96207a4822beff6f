// Membrane meshes whose elements are not all numbered the same way round.
//
// Geodesic lines, cutting patterns and mesh regularizations take the surface
// normal at a node (the sum of its elements' normals) and the side of an
// element beside a line from the elements' node order. Two elements of one
// Part that share an edge are numbered the same way round when they run it
// in opposite directions; where they run it the same way, these analyses end
// the run before their first step, naming the pair, the Part, the edge and
// the remedy. Other analyses take the numbering as given, and so do edges
// held by three elements, pairs of two Parts and trusses.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

enum class Turn { EveryOther, All };

// The input with elements numbered the other way round, first node kept
// (a triangle a b c becomes a c b, a quad a b c d becomes a d c b): every
// other NEL line of the file (the second, fourth, ...) or all of them. A NEL
// line reads "NEL id part property node ...".
std::string renumbered(const std::string& text, Turn turn) {
    static const std::regex nel(R"(^(\s*NEL\s+\d+\s+\d+\s+\d+)((?:\s+\d+)+)\s*$)");
    std::istringstream in(text);
    std::string out;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, nel)) {
            std::istringstream ids(m[2].str());
            std::vector<std::string> nodes;
            for (std::string id; ids >> id;) nodes.push_back(id);
            ++count;
            if (turn == Turn::All || count % 2 == 0) {
                std::string turned = m[1].str() + " " + nodes[0];
                for (size_t i = nodes.size() - 1; i >= 1; --i) turned += " " + nodes[i];
                line = turned;
            }
        }
        out += line + "\n";
    }
    return out;
}

std::string example(const char* name) { return olvex_test::example_text(name); }

// A Laplace regularization (two steps, simplified approach) of a small mesh
// of membrane quads and triangles in Part 1, with trusses (also Part 1) in a
// second EL-TOP; `line` and `surface` are the node IDs of its two node sets.
struct Mesh {
    std::vector<std::array<double, 3>> nodes;  // node i + 1
    std::vector<std::vector<int>> membranes;   // element i + 1
    std::vector<std::array<int, 2>> trusses;   // elements after the membranes
    std::vector<int> line, surface;
    std::vector<int> parts;  // Part of membrane i + 1; none given: Part 1
};

std::string regularization_Model(const Mesh& mesh) {
    std::ostringstream s;
    s << "PC-OUT 1 : GID\n  GEOM = 1  DESIGN_UPDATE = 1\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
      << "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
      << "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
      << "EL-PROP 2 : TRUSS1\n  AREA = 1.0\n  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n"
      << "EL-PART 1 NAME = sheet\nEL-PART 2 NAME = other\nND-COOR\n";
    for (size_t i = 0; i < mesh.nodes.size(); ++i)
        s << "  NODE " << i + 1 << " X " << mesh.nodes[i][0] << " Y " << mesh.nodes[i][1] << " Z "
          << mesh.nodes[i][2] << "\n";
    s << "EL-TOP 1\n";
    for (size_t e = 0; e < mesh.membranes.size(); ++e) {
        s << "  NEL " << e + 1 << " " << (mesh.parts.empty() ? 1 : mesh.parts[e]) << " 1";
        for (int n : mesh.membranes[e]) s << " " << n;
        s << "\n";
    }
    std::string domain = "EL-TOP 1";
    if (!mesh.trusses.empty()) {
        s << "EL-TOP 2\n";
        for (size_t t = 0; t < mesh.trusses.size(); ++t)
            s << "  NEL " << mesh.membranes.size() + t + 1 << " 1 2 " << mesh.trusses[t][0] << " "
              << mesh.trusses[t][1] << "\n";
        domain += ", 2";
    }
    s << "ND-SET 1 NAME = line\n  NODE";
    for (int n : mesh.line) s << " " << n;
    s << "\nND-SET 2 NAME = surface\n  NODE";
    for (int n : mesh.surface) s << " " << n;
    s << "\nEL-DOMAIN 1\n  ELEMENTS = " << domain << "\n"
      << "EL-REGULARIZATION 1 : LAPLACE\n  DOMAIN = EL-DOMAIN 1\n  LINE_NODES = ND-SET 1\n"
      << "  SURFACE_NODES = ND-SET 2\n  NMB_STEPS = 2\n  REL_TOLERANCE = 0.001\n  USE_SIMPLIFIED_APPROACH = 1\n"
      << "  OUTPUT = PC-OUT 1\nPC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n";
    return s.str();
}

// Two flat unit squares side by side, the shared edge from node 2 to node 5:
//   4 -- 5 -- 6
//   |    |    |
//   1 -- 2 -- 3      both numbered counter-clockwise (normal +z).
Mesh two_Squares() {
    Mesh m;
    m.nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    m.membranes = {{1, 2, 5, 4}, {2, 3, 6, 5}};
    m.line = {1, 3};
    m.surface = {1, 2, 3, 4, 5, 6};
    return m;
}

// The flat sheet 3 -- 1/2 -- 5 (two squares on the edge from node 1 to node
// 2 along y, normal +z) and a fin on that edge standing up in z.
Mesh t_Joint(bool with_fin, bool left_turned) {
    Mesh m;
    m.nodes = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}};
    m.membranes = {left_turned ? std::vector<int>{3, 4, 2, 1} : std::vector<int>{3, 1, 2, 4}, {1, 5, 6, 2}};
    if (with_fin) m.membranes.push_back({1, 2, 8, 7});
    m.line = {3, 4, 5, 6};
    m.surface = {1, 2, 3, 4, 5, 6, 7, 8};
    return m;
}

// The unit cube's six faces, numbered outward (nodes 1 to 4 at z = 0
// counter-clockwise seen from +z, 5 to 8 above them).
Mesh cube(bool top_turned) {
    Mesh m;
    m.nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    m.membranes = {{1, 4, 3, 2}, top_turned ? std::vector<int>{5, 8, 7, 6} : std::vector<int>{5, 6, 7, 8},
                   {1, 2, 6, 5},  {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    m.line = {1, 2};
    m.surface = {1, 2, 3, 4, 5, 6, 7, 8};
    return m;
}

const char* const kRemedy =
    "Number every element of Part 1 the same way round (two elements that share an edge run it in opposite "
    "directions). Exit!";

}  // namespace

// Every other element of the three examples numbered the other way round:
// the first pair met is named, before the analysis' first step.
//  - quarter cylinder: triangle 1 = (1, 2, 27) runs 2 -> 27; triangle 4 =
//    (2, 28, 27) turned into (2, 27, 28) runs 2 -> 27 as well (triangle 2,
//    turned into (1, 26, 27), runs 27 -> 1 like triangle 1, but edge 1's
//    second edge comes first).
//  - cylinder strip: quad 1 = (1, 2, 11, 10) runs 2 -> 11; quad 2 =
//    (2, 3, 12, 11) turned into (2, 11, 12, 3) runs 2 -> 11.
//  - regularization: quad 1 = (1, 2, 6, 5) runs 2 -> 6; quad 2 = (2, 3, 7, 6)
//    turned into (2, 6, 7, 3) runs 2 -> 6.
TEST(ElementOrientationRun, MixedNumberingEndsTheRunBeforeTheFirstStep) {
    struct Case {
        const char* name;
        std::string input;
        const char* heading;
        const char* pair;
        const char* need;
        const char* not_started;  // a log text of the analysis' first step
        const char* kept_file;    // written by an earlier masterjob ("" none)
        const char* absent_file;  // written by the refused analysis
    };
    const Case cases[] = {
        {"geodesic lines", renumbered(example("geodesic/quarter_cylinder.dat"), Turn::EveryOther),
         "Error in AnalysisFormfinding::prepare_Data4Geodesic:",
         "Membrane elements 1 and 4 of Part 1 both run their shared edge from node 2 to node 27: they are not "
         "numbered the same way round.",
         "Geodesic lines take the surface normal at each node and the side of each triangle beside a line from the "
         "node order of the triangles.",
         "Length of approximative geodesic line", "", "Fofi_restart_file_3.dat"},
        {"cutting pattern", renumbered(example("cutting_pattern/cylinder_strip.dat"), Turn::EveryOther),
         "Error in AnalysisCuttingPattern::prepare_Data4Analysis:",
         "Membrane elements 1 and 2 of Part 1 both run their shared edge from node 2 to node 11: they are not "
         "numbered the same way round.",
         "The flattening of a pattern takes the side of each element from its node order.",
         "I N I T I A L     F L A T T E N I N G", "Fofi_restart_file_3.dat", "CutPat_restart_file_0.dat"},
        {"regularization", renumbered(example("regularization/regularization.dat"), Turn::EveryOther),
         "Error in MeshRegularLaplace::perform_Mesh_Regularization:",
         "Membrane elements 1 and 2 of Part 1 both run their shared edge from node 2 to node 6: they are not "
         "numbered the same way round.",
         "EL-REGULARIZATION 1 takes the surface normal at each node from the node order of the membrane and shell "
         "elements holding it.",
         "Laplace regularization", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_EQ(r.err_messages(), (std::vector<std::string>{c.heading, c.pair, c.need, kRemedy})) << r.out_err;
        EXPECT_EQ(r.out_log.find(c.not_started), std::string::npos) << c.not_started;
        if (*c.kept_file) {
            EXPECT_TRUE(r.has_file(c.kept_file)) << c.kept_file;
        }
        if (*c.absent_file) {
            EXPECT_FALSE(r.has_file(c.absent_file)) << c.absent_file;
        }
    }
}

// Small meshes for the regularization: the pair named is the first one in
// element order whose shared edge both run the same way.
TEST(ElementOrientationRun, RegularizationNamesThePairThatRunsItsEdgeTheSameWay) {
    struct Case {
        const char* name;
        Mesh mesh;
        const char* pair;
    };
    Mesh turned_second = two_Squares();
    turned_second.membranes[1] = {2, 5, 6, 3};
    const Case cases[] = {
        // (1, 2, 5, 4) runs 2 -> 5, (2, 5, 6, 3) too.
        {"second square turned", turned_second,
         "Membrane elements 1 and 2 of Part 1 both run their shared edge from node 2 to node 5: they are not "
         "numbered the same way round."},
        // Without the fin: (3, 4, 2, 1) runs 2 -> 1, (1, 5, 6, 2) too.
        {"flat sheet, left square turned", t_Joint(false, true),
         "Membrane elements 1 and 2 of Part 1 both run their shared edge from node 2 to node 1: they are not "
         "numbered the same way round."},
        // The bottom (1, 4, 3, 2) agrees with its four sides; the turned top
        // (5, 8, 7, 6) runs its first edge 5 -> 8 like the side (4, 1, 5, 8).
        {"cube with its top turned", cube(true),
         "Membrane elements 2 and 6 of Part 1 both run their shared edge from node 5 to node 8: they are not "
         "numbered the same way round."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(regularization_Model(c.mesh));
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        // The cube's line nodes draw the regularization's warnings about
        // their neighbours first; the error closes out.err.
        const std::vector<std::string> err = r.err_messages();
        ASSERT_GE(err.size(), 4u) << r.out_err;
        const std::vector<std::string> last(err.end() - 4, err.end());
        EXPECT_EQ(last[0], "Error in MeshRegularLaplace::perform_Mesh_Regularization:");
        EXPECT_EQ(last[1], c.pair);
        EXPECT_EQ(last[3], kRemedy);
    }
}

// A pair of two Parts is not judged: two squares numbered opposite ways in
// Parts 1 and 2 pass the check, and the regularization ends where the
// normals at a shared node cancel, naming the elements that hold it (node 2
// is the first surface node that is no line node).
TEST(ElementOrientationRun, NormalsCancellingAcrossPartsAreNamedAsSuch) {
    Mesh m = two_Squares();
    m.membranes[1] = {2, 5, 6, 3};
    m.parts = {1, 2};
    const RunResult r = run_olvex_on(regularization_Model(m));
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{"Error in compute_Cartesian_Tangent_System:",
                                        "compute_Cartesian_Tangent_System: normal vector not valid! Exit!",
                                        "EL-REGULARIZATION 1: node 2 of SURFACE_NODES has no surface normal (the "
                                        "normals of the 2 membrane or shell elements holding it cancel)."}))
        << r.out_err;
}

// What must still run: meshes numbered all the other way round, edges held
// by three elements (a T-joint whose sheet alone would be refused), a
// membrane with trusses along its edges and across its middle (trusses run
// edges either way), a closed surface numbered outward, and analyses that
// take the numbering as given: form finding without geodesic lines (the
// catenoid, every other element turned) and pneumatics with a floor numbered
// like the roof and named BOTTOM.
TEST(ElementOrientationRun, ConsistentOrNotJudgedNumberingStillRuns) {
    Mesh trussed = two_Squares();
    trussed.trusses = {{1, 2}, {2, 3}, {3, 6}, {6, 5}, {5, 4}, {4, 1}, {2, 5}, {5, 2}};
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"geodesic lines, all turned", renumbered(example("geodesic/quarter_cylinder.dat"), Turn::All)},
        {"cutting pattern, all turned", renumbered(example("cutting_pattern/cylinder_strip.dat"), Turn::All)},
        {"regularization, all turned", renumbered(example("regularization/regularization.dat"), Turn::All)},
        {"T-joint of three membranes", regularization_Model(t_Joint(true, true))},
        {"membrane with edge trusses", regularization_Model(trussed)},
        {"closed surface numbered outward", regularization_Model(cube(false))},
        {"catenoid form finding, every other turned", renumbered(example("formfinding/catenoid.dat"), Turn::EveryOther)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex_on(c.input);
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("Error"), std::string::npos) << r.out_err;
        EXPECT_EQ(r.out_err.find("numbered the same way round"), std::string::npos) << r.out_err;
    }
}

// The gas piston of examples/cushion/ with its floor (element 1, (1, 4, 3, 2),
// outward) numbered like the roof, (1, 2, 3, 4), put in a Part of its own and
// named BOTTOM: the chamber turns the floor's normal, so the gas law gives
// the example's pressures and volumes to the last digit written.
TEST(ElementOrientationRun, CushionFloorNumberedLikeTheRoofWithBottomGivesTheExamplesCurve) {
    const std::string piston = example("cushion/cushion.dat");
    std::string input = olvex_test::replaced_once(piston, "  NEL 1 1 1 1 4 3 2\n", "  NEL 1 3 1 1 2 3 4\n");
    input = olvex_test::replaced_once(input, "EL-PART 2 NAME = springs\n",
                                      "EL-PART 2 NAME = springs\nEL-PART 3 NAME = floor\n");
    input = olvex_test::replaced_once(input, "  TOP = 1\n", "  TOP = 1  BOTTOM = 3\n");
    const RunResult turned = run_olvex_on(input);
    const RunResult as_example = run_olvex_on(piston);
    ASSERT_EQ(turned.exit_status, 0) << turned.out_err;
    ASSERT_EQ(as_example.exit_status, 0) << as_example.out_err;
    EXPECT_EQ(turned.out_err, "");
    ASSERT_TRUE(as_example.has_file("sta_pneu_struct_gas_volume_curve.dat"));
    EXPECT_EQ(turned.file("sta_pneu_struct_gas_volume_curve.dat"),
              as_example.file("sta_pneu_struct_gas_volume_curve.dat"));
}

// A design variable along the director of a node whose elements' normals
// cancel names the pair that is not numbered the same way round, not a
// node without elements. The shell plate of examples/optimization/
// shell_stress.dat with every other element turned: node 7 is held by
// quad 1 = (1, 2, 7, 6), running 2 -> 7, and quad 2 = (2, 3, 8, 7) turned
// into (2, 7, 8, 3), running 2 -> 7 as well; their normals +z and -z cancel.
TEST(ElementOrientationRun, DirectorDesignVariableNamesThePairWhoseNormalsCancel) {
    const std::string input = renumbered(
        olvex_test::replaced_once(example("optimization/shell_stress.dat"),
                                  "TYPE = NODE 7 SUBTYPE = VEC D1 = 0.0 D2 = 1.0 D3 = 0.0", "TYPE = NODE 7 SUBTYPE = FIXED_DIR"),
        Turn::EveryOther);
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(),
              (std::vector<std::string>{
                  "Error in InputOlvex::set_opt_des_var_nodepos:",
                  "OPT-VAR 1, node 7: the node has no director: the normals of the 2 membrane or shell elements "
                  "holding it cancel.",
                  "Shell elements 1 and 2 of Part 1 both run their shared edge from node 2 to node 7: they are not "
                  "numbered the same way round.",
                  "Number every element of Part 1 the same way round (two elements that share an edge run it in "
                  "opposite directions).",
                  "Exit!"}))
        << r.out_err;
}
