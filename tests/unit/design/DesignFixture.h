#ifndef OLVEX_TESTS_UNIT_DESIGN_DESIGNFIXTURE_H
#define OLVEX_TESTS_UNIT_DESIGN_DESIGNFIXTURE_H

// A fresh registry with a part, an isotropic material and the properties a
// design element may name, and helpers to build design elements on patches.

#include "unit/math/nurbs/NurbsTestTools.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "fem_kernel/property/PropertyTruss1.h"
#include "output/LogSinks.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        olvex_log::attach_Stderr_Sinks();
        registry = new GlobalObjectManager();
        part = new Part(1, "plate");
        registry->add_Part(part, true);
        material = new MatLinElastIsotropic(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
        registry->add_Material(material, true);
        quad = new PropertyQuad1(1, "FULL", 0, 0.1, "PSTRESS");
        registry->add_PropertyBasis(quad, true);
        shell = new PropertyShell_NURBS_KL(2, true, 0.1, "FULL", 0, 0);
        registry->add_PropertyBasis(shell, true);
    }
    void TearDown() override {
        for (DesignElement2D* e : built) delete e;
        delete registry;
    }

    DesignElement2D* element(int id, PropertyBasis* property, Nurbs2D* patch) {
        DesignElement2D* e = new DesignElement2D(id, part, material, property, patch);
        built.push_back(e);
        return e;
    }
    // A bilinear patch through four corners: u along the first two, v from
    // the first two to the last two.
    static Nurbs2D* bilinear(double x0, double y0, double x1, double y1, std::vector<double> U = {0, 0, 1, 1},
                             std::vector<double> V = {0, 0, 1, 1}) {
        return nurbs_test::make_Patch(0, 1, 1, U, V,
                                      {{{x0, y0, 0, 1}, {x0, y1, 0, 1}}, {{x1, y0, 0, 1}, {x1, y1, 0, 1}}});
    }

    GlobalObjectManager* registry = nullptr;
    Part* part = nullptr;
    MaterialBasis* material = nullptr;
    PropertyQuad1* quad = nullptr;
    PropertyShell_NURBS_KL* shell = nullptr;
    std::vector<DesignElement2D*> built;
    std::vector<std::unique_ptr<Nurbs2D>> patches;
};

#endif
