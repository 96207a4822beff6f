/*
 * Builds small shell models in memory and keeps their parts alive for the length of one test. A
 * test makes a patch, which creates a node for each control point and records them in a grid; an
 * element then picks its nodes from that grid by knot span. Since the grid describes just the
 * latest patch, elements must be created before the next patch is built. Displacements are written
 * to the nodes, where the element finds them when it is evaluated.
 */
#ifndef OLVEX_TESTS_UNIT_SHELL_NURBS_KL_NURBSSHELLFIXTURE_H
#define OLVEX_TESTS_UNIT_SHELL_NURBS_KL_NURBSSHELLFIXTURE_H

// NURBS Kirchhoff-Love shell elements on small patches built in the test:
// one node per control point, elements on chosen knot spans.

#include "unit/math/nurbs/NurbsTestTools.h"

#include "control/Part.h"
#include "fem_kernel/elements/shell_NURBS_KL/ElementShell_NURBS_KL.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "output/LogSinks.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class NurbsShellTest : public ::testing::Test {
protected:
    using Matrix = ElementBasis::Matrix;
    using Vector = ElementBasis::Vector;

    void SetUp() override { olvex_log::attach_Stderr_Sinks(); }
    void TearDown() override {
        // Elements go first because they were given raw pointers to the nodes deleted next.
        elements.clear();
        for (Node* n : nodes) delete n;
    }

    // A thickness of zero or less yields a property marked as having none, which the refusal tests
    // use. The counts gu and gv matter for the rule "USER".
    PropertyShell_NURBS_KL* property(double t, const std::string& rule = "FULL", int gu = -1, int gv = -1) {
        properties.emplace_back(new PropertyShell_NURBS_KL(static_cast<int>(properties.size()) + 1, t > 0.0, t, rule,
                                                           gu, gv));
        return properties.back().get();
    }
    MatLinElastIsotropic* material(double E, double nu, double rho = 0.0) {
        materials.emplace_back(new MatLinElastIsotropic(static_cast<int>(materials.size()) + 1, E, nu, rho, 0.0, 0.0));
        return materials.back().get();
    }
    // A patch from points row by row (u index i, v index j): (x, y, z, w).
    Nurbs2D* patch(int p, int q, const std::vector<double>& U, const std::vector<double>& V,
                   const std::vector<std::vector<nurbs_test::PointData>>& points) {
        patches.emplace_back(nurbs_test::make_Patch(static_cast<int>(patches.size()) + 1, p, q, U, V, points));
        Nurbs2D* s = patches.back().get();
        const Nurbs2D::CtrlNet net = s->get_Ctrl_Net();
        // The grid is replaced, but nodes of earlier patches stay in the nodes list, so elements
        // already built on them remain valid.
        grid.assign(net.size(), std::vector<Node*>(net[0].size(), nullptr));
        for (std::size_t i = 0; i < net.size(); ++i)
            for (std::size_t j = 0; j < net[0].size(); ++j) {
                nodes.push_back(new Node(static_cast<int>(nodes.size()) + 1, net[i][j]->x, net[i][j]->y,
                                         net[i][j]->z));
                grid[i][j] = nodes.back();
            }
        return s;
    }
    // The element on span (i, j) of the last patch.
    ElementShell_NURBS_KL* element(Nurbs2D* s, int i, int j, PropertyShell_NURBS_KL* prop, MaterialBasis* mat,
                                   double strip = -1.0) {
        std::vector<Node*> list;
        const int p = s->get_P_Deg(), q = s->get_Q_Deg();
        // The u index runs fastest. For p = 2, q = 3 and span (3, 4), a runs 1 to 3 and b runs 1
        // to 4, so list entry 5 is grid[3][2]. Needs i >= p and j >= q, or the index wraps around.
        for (int b = j - q; b <= j; ++b)
            for (int a = i - p; a <= i; ++a) list.push_back(grid[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
        elements.emplace_back(new ElementShell_NURBS_KL(static_cast<int>(elements.size()) + 1, &part, list, mat, prop,
                                                        s, i, j, strip));
        return elements.back().get();
    }
    // A flat single-span patch of degrees p x q over the bilinear map of the
    // four corners c00, c10, c01, c11 (x, y, z), with unit weights.
    Nurbs2D* flat(int p, int q, const double c00[3], const double c10[3], const double c01[3], const double c11[3]) {
        std::vector<std::vector<nurbs_test::PointData>> pts(static_cast<std::size_t>(p + 1),
                                                            std::vector<nurbs_test::PointData>(q + 1));
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= q; ++j) {
                // Evenly spaced control points make the Bezier patch reproduce the bilinear map
                // exactly at higher degrees; p = 2 gives s = 0, 0.5, 1. Both degrees must be at
                // least 1.
                const double s = static_cast<double>(i) / p, t = static_cast<double>(j) / q;
                double x[3];
                for (int c = 0; c < 3; ++c)
                    x[c] = (1 - s) * (1 - t) * c00[c] + s * (1 - t) * c10[c] + (1 - s) * t * c01[c] + s * t * c11[c];
                pts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = {x[0], x[1], x[2], 1.0};
            }
        std::vector<double> U(2 * static_cast<std::size_t>(p + 1), 0.0), V(2 * static_cast<std::size_t>(q + 1), 0.0);
        // For p = 2 the knots become {0, 0, 0, 1, 1, 1}, so the one nonempty span has index p in u
        // and q in v.
        for (int k = p + 1; k < 2 * (p + 1); ++k) U[static_cast<std::size_t>(k)] = 1.0;
        for (int k = q + 1; k < 2 * (q + 1); ++k) V[static_cast<std::size_t>(k)] = 1.0;
        return patch(p, q, U, V, pts);
    }
    // Stores displacements (3 per element node) as DOF results under key 1.
    static void store(ElementShell_NURBS_KL* e, const Vector& u) {
        // These match the three DOF types of the element; u needs three entries for each of its
        // nodes.
        const std::vector<int> types = {0, 1, 2};
        for (std::size_t k = 0; k < e->get_Nodes().size(); ++k) {
            Vector d(3);
            for (int c = 0; c < 3; ++c) d(c) = u(3 * k + c);
            e->get_Nodes()[k]->set_Result2Dofs(1, types, d);
        }
    }

    Part part{1, "shell"};
    std::vector<std::unique_ptr<PropertyShell_NURBS_KL>> properties;
    std::vector<std::unique_ptr<MatLinElastIsotropic>> materials;
    std::vector<std::unique_ptr<Nurbs2D>> patches;
    std::vector<Node*> nodes;
    std::vector<std::vector<Node*>> grid;
    // Declared last so that it is destroyed before the patches, materials, properties and part its
    // elements point to.
    std::vector<std::unique_ptr<ElementShell_NURBS_KL>> elements;
};

#endif
