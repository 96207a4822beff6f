// Design loads integrated into node forces: the totals against closed forms
// (areas, projected areas, lengths and normals of the loaded surfaces).

#include "unit/design/DesignFixture.h"

#include "design/DesignLoad.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/bound_con/LoadCurveBasis.h"
#include "fem_kernel/bound_con/NodeLoad.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct Total {
    double x = 0, y = 0, z = 0;
    double norm() const { return std::sqrt(x * x + y * y + z * z); }
};

class DesignLoadTest : public DesignTest {
protected:
    DesignElement2D* meshed(Nurbs2D* patch, PropertyBasis* property, std::vector<int> refinement = {0, 0, 0, 0}) {
        patches.emplace_back(patch);
        DesignElement2D* e = element(next_id, property, patch);
        ++next_id;
        e->set_refine_par(refinement, {{}, {}});
        e->mesh_Yourself(&counter);
        e->set_FE_Nodes(registry);
        return e;
    }
    // Applies a load with ranges given as (start, end) and flags per
    // direction; returns its node load.
    NodeLoad* load(DesignElement2D* e, const std::string& type, std::vector<std::vector<double>> range,
                   std::vector<std::vector<bool>> flags, std::vector<double> direction, double value) {
        range.resize(3, {0.0, 0.0});
        flags.resize(3, {false, false});
        loads.emplace_back(new DesignLoad(next_load, type, e, range, flags, direction, value));
        ++next_load;
        loads.back()->apply_Load(registry);
        return loads.back()->get_Node_Load();
    }
    static Total sum(const NodeLoad* l) {
        Total t;
        for (std::size_t k = 0; k < l->get_Nodes().size(); ++k) {
            const double v = l->get_Values_Vec()[k];
            t.x += v * l->get_Directions()[k][0];
            t.y += v * l->get_Directions()[k][1];
            t.z += v * l->get_Directions()[k][2];
        }
        return t;
    }
    // A quarter cylinder of radius 1 about z, length 2: u runs around the arc
    // from (1, 0) to (0, 1), v along z.
    static Nurbs2D* quarter_Cylinder() {
        const double w = std::sqrt(0.5);
        return nurbs_test::make_Patch(0, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                      {{{1, 0, 0, 1}, {1, 0, 2, 1}},
                                       {{1, 1, 0, w}, {1, 1, 2, w}},
                                       {{0, 1, 0, 1}, {0, 1, 2, 1}}});
    }

    int counter = 0;
    int next_id = 1;
    int next_load = 1;
    std::vector<std::unique_ptr<DesignLoad>> loads;
};

const std::vector<std::vector<bool>> kWhole = {{false, false}, {false, false}};

}  // namespace

TEST_F(DesignLoadTest, DeadAreaLoadOnAFlatPatch) {
    DesignElement2D* e = meshed(bilinear(0, 0, 2, 3), quad, {0, 0, 2, 3});
    const Total t = sum(load(e, "DEAD", {}, kWhole, {0, 0, -5}, 2.0));
    EXPECT_NEAR(t.x, 0.0, 1e-14);
    EXPECT_NEAR(t.y, 0.0, 1e-14);
    EXPECT_NEAR(t.z, -12.0, 1e-12);
    // The whole range is written back.
    EXPECT_EQ(loads.back()->get_Range()[0], (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(loads.back()->get_Range()[1], (std::vector<double>{0.0, 1.0}));
}

TEST_F(DesignLoadTest, QuarterCylinderMeshedIntoFacets) {
    // A membrane mesh split in two along the arc: two flat facets of
    // 2 sin(pi/8) x 2.
    PropertyMembrane1::Matrix ab(3, 2, 0.0);
    ab(0, 0) = 1.0;
    ab(1, 1) = 1.0;
    PropertyMembrane1* membrane = new PropertyMembrane1(3, 0.1, 0.0, 0.0, 0.0, ab, "TOTAL", false, ab);
    registry->add_PropertyBasis(membrane, true);
    DesignElement2D* e = meshed(quarter_Cylinder(), membrane, {0, 0, 2, 0});
    ASSERT_EQ(e->get_Ansatz_Typ(), DesignElement2D::kInterpolated);
    const Total dead = sum(load(e, "DEAD", {}, kWhole, {0, 0, -1}, 1.0));
    EXPECT_NEAR(dead.norm(), 8.0 * std::sin(kPi / 8.0), 1e-12);
    EXPECT_NEAR(dead.z, -8.0 * std::sin(kPi / 8.0), 1e-12);
    // The pressure adds up to the normal over the projected area, 2 x 2 in
    // x and in y.
    const Total pres = sum(load(e, "PRES", {}, kWhole, {}, 1.0));
    EXPECT_NEAR(std::fabs(pres.x), 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(pres.y), 2.0, 1e-12);
    EXPECT_NEAR(pres.x, pres.y, 1e-12);
    EXPECT_NEAR(pres.z, 0.0, 1e-12);
}

TEST_F(DesignLoadTest, QuarterCylinderOnTheExactSurface) {
    // Isogeometric: the exact area pi, up to the Gauss rule of the property.
    DesignElement2D* coarse = meshed(quarter_Cylinder(), shell);
    EXPECT_NEAR(sum(load(coarse, "DEAD", {}, kWhole, {0, 0, 1}, 1.0)).norm(), kPi, 3e-4);
    DesignElement2D* fine = meshed(quarter_Cylinder(), shell, {0, 0, 4, 0});
    EXPECT_NEAR(sum(load(fine, "DEAD", {}, kWhole, {0, 0, 1}, 1.0)).norm(), kPi, 2e-8);
}

TEST_F(DesignLoadTest, SnowCountsTheProjectedAreaWhateverTheOrientation) {
    // A unit plane inclined at 30 degrees about x; then the same plane with
    // u and v swapped, whose normal points down.
    const double c = std::cos(kPi / 6.0), s = std::sin(kPi / 6.0);
    Nurbs2D* up = nurbs_test::make_Patch(0, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                         {{{0, 0, 0, 1}, {0, c, s, 1}}, {{1, 0, 0, 1}, {1, c, s, 1}}});
    Nurbs2D* down = nurbs_test::make_Patch(0, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1},
                                           {{{0, 0, 0, 1}, {1, 0, 0, 1}}, {{0, c, s, 1}, {1, c, s, 1}}});
    for (Nurbs2D* patch : {up, down}) {
        DesignElement2D* e = meshed(patch, quad, {0, 0, 2, 2});
        const Total t = sum(load(e, "SNOW", {}, kWhole, {0, 0, -1}, 1.0));
        EXPECT_NEAR(t.z, -c, 1e-12);
        EXPECT_NEAR(t.x, 0.0, 1e-14);
        EXPECT_NEAR(t.y, 0.0, 1e-14);
        // Dead load counts the true area.
        EXPECT_NEAR(sum(load(e, "DEAD", {}, kWhole, {0, 0, -1}, 1.0)).z, -1.0, 1e-12);
    }
}

TEST_F(DesignLoadTest, LineLoadsAcrossAndAlongTheEdge) {
    // The rectangle x = 2u, y = 3v; its edge v = 1.
    DesignElement2D* e = meshed(bilinear(0, 0, 2, 3), quad, {0, 0, 2, 2});
    const std::vector<std::vector<bool>> edge = {{false, false}, {true, false}};
    const Total across = sum(load(e, "PAR_G1", {{0, 0}, {1, 0}}, edge, {}, 1.0));
    EXPECT_NEAR(across.x, 0.0, 1e-14);
    EXPECT_NEAR(across.y, 2.0, 1e-12);
    const Total along = sum(load(e, "PAR_G2", {{0, 0}, {1, 0}}, edge, {}, 1.0));
    EXPECT_NEAR(along.x, 2.0, 1e-12);
    EXPECT_NEAR(along.y, 0.0, 1e-14);
    // A dead load on part of the edge u = 1 (x = 2), from v = 0.5 to 1.
    const Total dead = sum(load(e, "DEAD", {{1, 0}, {0.5, 1}}, {{true, false}, {true, true}}, {1, 0, 0}, 0.5));
    EXPECT_NEAR(dead.x, 0.75, 1e-12);
    EXPECT_EQ(loads.back()->get_Node_Load()->get_Nodes().size(), 2u);
}

TEST_F(DesignLoadTest, PointLoadAtAnInteriorKnotPairLandsOnOneNode) {
    DesignElement2D* e = meshed(bilinear(0, 0, 2, 3), quad, {0, 0, 2, 2});
    const NodeLoad* l = load(e, "DEAD", {{0.5, 0}, {0.5, 0}}, {{true, false}, {true, false}}, {0, 0, -2}, 3.0);
    ASSERT_EQ(l->get_Nodes().size(), 1u);
    EXPECT_EQ(l->get_Nodes()[0], e->get_MeshNodes()[1][1]);
    EXPECT_NEAR(l->get_Values_Vec()[0], 3.0, 1e-14);
    EXPECT_NEAR(l->get_Directions()[0][2], -1.0, 1e-14);
}

TEST_F(DesignLoadTest, NodeLoadIsAForceUnderTheLoadIdWithConstantFactorOne) {
    DesignElement2D* e = meshed(bilinear(0, 0, 2, 3), quad);
    loads.emplace_back(new DesignLoad(7, "PRES", e, {{0, 0}, {0, 0}, {0, 0}}, {{false, false}, {false, false}, {false, false}},
                                      {}, 1.0));
    loads.back()->apply_Load(registry);
    NodeLoad* l = registry->get_NodeLoad_Of_Id(7, true);
    EXPECT_EQ(l, loads.back()->get_Node_Load());
    EXPECT_EQ(l->get_Type(), "FORCE");
    EXPECT_EQ(l->get_Load_Curve()->calc_Factor(0.0), 1.0);
    EXPECT_EQ(l->get_Load_Curve()->calc_Factor(12.5), 1.0);
    EXPECT_EQ(l->get_Nodes().size(), 4u);
}
