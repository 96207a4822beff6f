// Shell meshes whose elements are not all numbered the same way round.
//
// A shell takes the director at every node from the sum of the normals of
// the elements holding it. Two shell elements (or a shell and a membrane)
// that run a shared edge the same way have normals to opposite sides, which
// partly cancel in that sum: every analysis of a domain with shells refuses
// such a pair before its first stiffness, naming the pair, their Parts, the
// edge and the remedy, whatever the angle between the two (no fold is left
// unjudged: the director is taken at every node, held or not). Two
// elements on the same nodes are left alone.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using olvex_test::GidResults;
using olvex_test::RunResult;
using olvex_test::replaced_once;
using olvex_test::run_olvex_on;

namespace {

enum class Shape { Flat, Ridged, Folded };
enum class Numbering { Alike, AllReversed, Reversed34, Reversed34Part2 };

const char* const kStatics =
    "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
    "  DOMAIN = EL-DOMAIN 1\n";

// The cantilever plate of examples/optimization/shell_stress.dat (4 x 1
// quads along x, clamped at x = 0, pulled along x at x = 4) as a plain
// analysis, without its OPT- blocks:
//  - Flat as the example;
//  - Ridged: nodes 3 and 8 raised to z = 0.3, a ridge at x = 2;
//  - Folded: nodes 4, 9, 5, 10 turned by 135 degrees about the line x = 2,
//    z = 0, so that the plate folds to an interior angle of 45 degrees;
// numbered as the example, all quads the other way round, or quads 3 and 4
// the other way round (in Part 1, or in a Part 2); `analysis` replaces the
// example's analysis block.
std::string plate(Shape shape, Numbering numbering, const std::string& analysis = kStatics) {
    std::string text = olvex_test::example_text("optimization/shell_stress.dat");
    text = text.substr(0, text.find("OPT-VAR 1"));
    text = replaced_once(text, "MASTERJOB = OPT-CTR 1", "MASTERJOB = PC-ANALYSIS 1");
    text = replaced_once(text, kStatics, analysis);
    if (shape == Shape::Ridged) {
        text = replaced_once(text, "NODE 3 X 2.0 Y 0.0 Z 0.0", "NODE 3 X 2.0 Y 0.0 Z 0.3");
        text = replaced_once(text, "NODE 8 X 2.0 Y 1.0 Z 0.0", "NODE 8 X 2.0 Y 1.0 Z 0.3");
    } else if (shape == Shape::Folded) {
        // (x - 2, z) = (d, 0) turned by 135 degrees: (-d / sqrt 2, d / sqrt 2).
        const double r = std::sqrt(0.5);
        for (const int id : {4, 5, 9, 10}) {
            const double d = id == 4 || id == 9 ? 1.0 : 2.0;
            const std::string y = id < 6 ? "0.0" : "1.0";
            const std::string x0 = id == 4 || id == 9 ? "3.0" : "4.0";
            text = replaced_once(text, "NODE " + std::to_string(id) + " X " + x0 + " Y " + y + " Z 0.0",
                                 "NODE " + std::to_string(id) + " X " + std::to_string(2.0 - d * r) + " Y " + y +
                                     " Z " + std::to_string(d * r));
        }
    }
    const std::string alike34 = "  NEL 3 1 1 3 4 9 8\n  NEL 4 1 1 4 5 10 9\n";
    switch (numbering) {
        case Numbering::Alike: break;
        case Numbering::AllReversed:
            text = replaced_once(text, "  NEL 1 1 1 1 2 7 6\n  NEL 2 1 1 2 3 8 7\n" + alike34,
                                 "  NEL 1 1 1 1 6 7 2\n  NEL 2 1 1 2 7 8 3\n  NEL 3 1 1 3 8 9 4\n"
                                 "  NEL 4 1 1 4 9 10 5\n");
            break;
        case Numbering::Reversed34:
            text = replaced_once(text, alike34, "  NEL 3 1 1 3 8 9 4\n  NEL 4 1 1 4 9 10 5\n");
            break;
        case Numbering::Reversed34Part2:
            text = replaced_once(text, alike34, "  NEL 3 2 1 3 8 9 4\n  NEL 4 2 1 4 9 10 5\n");
            text = replaced_once(text, "EL-PART 1 NAME = plate\n", "EL-PART 1 NAME = plate\nEL-PART 2 NAME = tip\n");
            break;
    }
    return text;
}

const char* const kNeed =
    "Shell elements take the director at each node from the sum of the normals of the elements holding it.";

// Quad 2 = (2, 3, 8, 7) runs 3 -> 8; quad 3 turned into (3, 8, 9, 4) runs
// 3 -> 8 as well.
std::vector<std::string> refusal(const char* heading, bool part2) {
    if (part2)
        return {heading,
                "Shell element 2 of Part 1 and shell element 3 of Part 2 both run their shared edge from node 3 to "
                "node 8: they are not numbered the same way round.",
                kNeed,
                "Number the elements of Parts 1 and 2 the same way round where they meet (two elements that continue "
                "each other across an edge run it in opposite directions). Exit!"};
    return {heading,
            "Shell elements 2 and 3 of Part 1 both run their shared edge from node 3 to node 8: they are not numbered "
            "the same way round.",
            kNeed,
            "Number every element of Part 1 the same way round (two elements that share an edge run it in opposite "
            "directions). Exit!"};
}

}  // namespace

// The flat plate, the ridged plate and the plate folded to 45 degrees (n1 .
// n2 = 0.707 with quads 3 and 4 turned: a fold, judged all the same) are
// refused before the first stiffness, in one Part or two.
TEST(Shell8OrientationRun, PlatesWithTwoQuadsReversedAreRefusedNamingThePairAndTheEdge) {
    for (const Shape shape : {Shape::Flat, Shape::Ridged, Shape::Folded})
        for (const bool part2 : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (part2 ? ", Part 2" : ", one Part"));
            const RunResult r =
                run_olvex_on(plate(shape, part2 ? Numbering::Reversed34Part2 : Numbering::Reversed34));
            EXPECT_EQ(r.exit_status, 255);
            EXPECT_EQ(r.err_messages(), refusal("Error in AnalysisStaGeoLin::define_EquationSystem:", part2))
                << r.out_err;
            EXPECT_EQ(r.file("out.post.res").find("Result \"Displacement\""), std::string::npos);
        }
}

// Every analysis of a domain with shells judges them once, before its first
// stiffness: nonlinear statics, eigenfrequencies, buckling and dynamics.
TEST(Shell8OrientationRun, EveryAnalysisOfShellsRefusesTheReversedPair) {
    const std::string eigen_solver = "PC-SOLVER 2 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 200  REL_TOLERANCE = 1e-12\n";
    struct Case {
        const char* name;
        std::string analysis;
        const char* heading;
        bool pushed = false;  // the end loads turned to push the plate (buckling needs compression)
    };
    const Case cases[] = {
        {"nonlinear statics",
         "PC-ANALYSIS 1 : STA_GEO_NONLIN\n  SOLVER = PC-SOLVER 1\n  PATHCONTROL = FORCE\n  OUTPUT = PC-OUT 1\n"
         "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  CURVE = LD-CURVE 1\n  NUM_STEP = 1\n"
         "  MAX_ITER_EQUILIBRIUM = 30\n  EQUILIBRIUM_ACCURACY = 1e-10\n  TRACED_NODE = 5\n"
         "  TRACED_NODAL_DOF = DISP_X\n",
         "Error in AnalysisStaGeoNonLin::define_EquationSystem:"},
        {"eigenfrequencies",
         eigen_solver + "PC-ANALYSIS 1 : EIGENFREQUENCY\n  EIGEN_SOLVER = PC-SOLVER 2\n  OUTPUT = PC-OUT 1\n"
                        "  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n",
         "Error in AnalysisEigenvalue::define_EquationSystem:"},
        {"buckling",
         eigen_solver + "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 2\n  LINEAR_SOLVER = PC-SOLVER 1\n"
                        "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = 2\n",
         "Error in AnalysisLinearBuckling::define_EquationSystem:", true},
        {"dynamics",
         "PC-ANALYSIS 1 : DYNAMIC\n  SOLVER = PC-SOLVER 1\n  STARTTIME = 0.0  ENDTIME = 0.02  TIMESTEP = 0.01\n"
         "  ALGORITHM = NEWMARK_LIN\n  BETA = 0.25  GAMMA = 0.5\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n",
         "Error in AnalysisDynamicBasis::number_Equations:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = [&c](std::string text) {
            if (!c.pushed) return text;
            text = replaced_once(text, "NODE 5 D1 = 1.0", "NODE 5 D1 = -1.0");
            return replaced_once(text, "NODE 10 D1 = 1.0", "NODE 10 D1 = -1.0");
        };
        const RunResult alike = run_olvex_on(loaded(plate(Shape::Flat, Numbering::Alike, c.analysis)));
        EXPECT_EQ(alike.exit_status, 0) << alike.out_err;
        const RunResult r = run_olvex_on(loaded(plate(Shape::Flat, Numbering::Reversed34Part2, c.analysis)));
        EXPECT_EQ(r.exit_status, 255);
        EXPECT_EQ(r.err_messages(), refusal(c.heading, true)) << r.out_err;
    }
}

// Numbered alike or all the other way round, the plates run: turning every
// element turns every director, and the displacements stay the same (the
// director differences turn with them).
TEST(Shell8OrientationRun, PlatesNumberedAlikeOrAllReversedRunWithTheSameDisplacements) {
    for (const Shape shape : {Shape::Flat, Shape::Ridged, Shape::Folded}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const RunResult alike = run_olvex_on(plate(shape, Numbering::Alike));
        const RunResult reversed = run_olvex_on(plate(shape, Numbering::AllReversed));
        ASSERT_EQ(alike.exit_status, 0) << alike.out_err;
        ASSERT_EQ(reversed.exit_status, 0) << reversed.out_err;
        EXPECT_EQ(alike.out_err, "");
        EXPECT_EQ(reversed.out_err, "");
        const GidResults a = GidResults::parse(alike.file("out.post.res"));
        const GidResults b = GidResults::parse(reversed.file("out.post.res"));
        for (const int node : {2, 3, 4, 5, 7, 8, 9, 10}) {
            SCOPED_TRACE(node);
            const auto u = a.last("Displacement").node(node);
            const auto v = b.last("Displacement").node(node);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(u[i], v[i], 1e-9 * (1.0 + std::fabs(u[i])));
        }
    }
}
