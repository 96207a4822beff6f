// When a membrane state counts as collapsed: the unit square (nodes (0,0),
// (1,0), (1,1), (0,1), 2 x 2 points) given states of its displacements, one
// after the other, as an analysis accepts them. In natural coordinates
// (xi, eta) in [-1, 1] the square's base vectors are g1 = x,xi and g2 = x,eta;
// the measure of a point is (g1 x g2) . n / |n| / (|g1|^2 + |g2|^2), with n
// the element's mean area vector or the point's area vector in the state
// passed before.

#include "unit/fem_kernel/elements/membrane/MembraneFixtures.h"

#include "math/global_mat_vec/GlobalVectorC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace membrane_test;

namespace {

using Move = std::function<void(double x, double y, double u[3])>;

// The square with its 12 DOFs numbered node by node; state() puts the
// displacements of a move into the vector and asks the element.
struct Square {
    Model model;
    ElementMembrane1* element = model.unit_Square();
    GlobalVectorC u{12};
    Square() {
        int counter = 0;
        for (Node* node : model.nodes)
            for (int c = 0; c < 3; ++c) node->find_Dof(c)->set_Equation_Nr(counter);
    }
    bool state(const Move& move, std::string& what) {
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            double d[3];
            move(model.nodes[i]->get_X(), model.nodes[i]->get_Y(), d);
            for (int c = 0; c < 3; ++c) u.set_Value_At(static_cast<int>(3 * i) + c, d[c]);
        }
        what.clear();
        return element->collapsed_Shape(u, what);
    }
};

// A turn by theta about the x axis: (x, y, 0) goes to (x, y cos, y sin).
Move turned(double theta) {
    return [theta](double, double y, double u[3]) {
        u[0] = 0.0;
        u[1] = y * (std::cos(theta) - 1.0);
        u[2] = y * std::sin(theta);
    };
}

// The square pressed along y to y s (s < 0: mirrored through its edge y = 0).
Move pressed(double s) {
    return [s](double, double y, double u[3]) {
        u[0] = u[2] = 0.0;
        u[1] = y * (s - 1.0);
    };
}

std::string collapse_Line(int point, double measure) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "Element 1 has collapsed: its area became zero or negative at integration point %d (area "
                  "element %g of the squared lengths of its base vectors, limit 1e-08).",
                  point, measure);
    return line;
}

// The line of a point judged against the state passed before it.
std::string step_Collapse_Line(int point, double measure) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "Element 1 has collapsed: at integration point %d it passed through zero area or turned by more "
                  "than 90 degrees since the last accepted state (area element %g of the squared lengths of its "
                  "base vectors, oriented as in that state, limit 1e-08); if it only turned, take smaller steps.",
                  point, measure);
    return line;
}

}  // namespace

TEST(MembraneCollapse, AShapeAloneIsJudgedByItsOwnOrientation) {
    const double pi = std::acos(-1.0), r3 = std::sqrt(3.0);
    struct Case {
        const char* name;
        Move move;
        std::string expected;  // empty: sound
    };
    const std::vector<Case> cases = {
        // Rigid turns: every point keeps the mean orientation, measure 1/2.
        {"turned by 120 degrees", turned(2.0 * pi / 3.0), ""},
        {"turned by 180 degrees", turned(pi), ""},
        {"mirrored in its plane", pressed(-1.0), ""},
        // All of it on the line y = 0: g2 = 0, no area anywhere.
        {"pressed onto a line", pressed(0.0), collapse_Line(1, 0.0)},
        // Nodes 2, 3, 4 moved to (2, 0), (0, 1), (1, 1): a bow tie with
        // x,xi = (1 - 3 eta) / 4, x,eta = -(1 + 3 xi) / 4, y,eta = 1/2, so
        // (g1 x g2)_z = (1 - 3 eta) / 8. The mean over the four points is
        // 1/2 along +z; the two points at eta = +1/sqrt(3) turn against it.
        // The first of them in the rule (eta runs fastest), the second point
        // (xi, eta) = (-1, 1)/sqrt(3), has |g1|^2 + |g2|^2 = (3 - sqrt(3)) / 4, so its
        // measure is ((1 - sqrt(3)) / 8) / ((3 - sqrt(3)) / 4) = -1 / (2 sqrt(3)).
        {"folded into a bow tie",
         [](double x, double y, double u[3]) {
             u[0] = x == 1.0 ? (y == 0.0 ? 1.0 : -1.0) : (y == 1.0 ? 1.0 : 0.0);
             u[1] = u[2] = 0.0;
         },
         collapse_Line(2, -1.0 / (2.0 * r3))},
    };
    for (const Case& c : cases) {
        Square square;
        std::string what;
        EXPECT_EQ(square.state(c.move, what), !c.expected.empty()) << c.name;
        EXPECT_EQ(what, c.expected) << c.name;
    }
}

TEST(MembraneCollapse, OnAPathEachStateIsJudgedAgainstTheOneBefore) {
    const double pi = std::acos(-1.0);
    // Turned to 180 degrees in steps of 60: each point turns by 60 degrees
    // against the state before, measure cos(60) / 2 = 1/4 > 0.
    {
        Square square;
        std::string what;
        for (int k = 1; k <= 3; ++k) EXPECT_FALSE(square.state(turned(k * pi / 3.0), what)) << "step " << k << what;
    }
    // Pressed to y 0.5, then to y (-0.5): the second state is the first one
    // mirrored, an element pushed through zero area between the two. Against
    // the point's area vector before (+z): g1 = (1/2, 0, 0), g2 = (0, s/2, 0),
    // measure (s / 4) / (1/4 + s^2 / 4) = s / (1 + s^2) = -0.4 at point 1.
    {
        Square square;
        std::string what;
        EXPECT_FALSE(square.state(pressed(0.5), what)) << what;
        EXPECT_TRUE(square.state(pressed(-0.5), what));
        EXPECT_EQ(what, step_Collapse_Line(1, -0.4));
    }
    // Turned by 60 degrees, then to 180: a sound turn by 120 degrees between
    // the two states reads as a point pressed through zero area, and the
    // line says both (measure cos(120) / 2 = -1/4 at every point, the first
    // named). Two steps of 60 pass, as above.
    {
        Square square;
        std::string what;
        EXPECT_FALSE(square.state(turned(pi / 3.0), what)) << what;
        EXPECT_TRUE(square.state(turned(pi), what));
        EXPECT_EQ(what, step_Collapse_Line(1, -0.25));
    }
    // A bow tie keeps its own line on a path too: the measure of the shape
    // alone is named first, although the point also turned against the
    // state before.
    {
        Square square;
        std::string what;
        EXPECT_FALSE(square.state(pressed(0.5), what)) << what;
        EXPECT_TRUE(square.state(
            [](double x, double y, double u[3]) {
                u[0] = x == 1.0 ? (y == 0.0 ? 1.0 : -1.0) : (y == 1.0 ? 1.0 : 0.0);
                u[1] = u[2] = 0.0;
            },
            what));
        EXPECT_EQ(what, collapse_Line(2, -1.0 / (2.0 * std::sqrt(3.0))));
    }
    // The same mirrored state as the first of a new path is a shape turned
    // as a whole; a state that did not pass is no state of the path, so the
    // last one passed (y 0.5) stays the one judged against.
    {
        Square square;
        std::string what;
        EXPECT_FALSE(square.state(pressed(0.5), what)) << what;
        EXPECT_TRUE(square.state(pressed(-0.5), what));
        EXPECT_TRUE(square.state(pressed(-0.5), what));
        square.element->clear_Accepted_Shape();
        EXPECT_FALSE(square.state(pressed(-0.5), what)) << what;
        EXPECT_FALSE(square.state(pressed(-1.0), what)) << what;
    }
}
