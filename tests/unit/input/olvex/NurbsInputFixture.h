#ifndef OLVEX_TESTS_UNIT_NURBS_INPUT_NURBSINPUTFIXTURE_H
#define OLVEX_TESTS_UNIT_NURBS_INPUT_NURBSINPUTFIXTURE_H

// A reader on a small input text with a fresh registry and the NURBS maps
// emptied; read_Nurbs reads the four NURBS sections in the program's order.

#include "unit/input/ReaderFixture.h"

#include "input/olvex/InputOlvex.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "support/LogCapture.h"

class NurbsInputTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        InputOlvex::CtrlPt_Map.clear();
        InputOlvex::CtrlNet_Map.clear();
        InputOlvex::NurbsSetup_Knot_Map.clear();
        InputOlvex::NurbsSetup_Degree_Map.clear();
        InputOlvex::Nurbs1D_Map.clear();
        InputOlvex::Nurbs2D_Map.clear();
        InputOlvex::Material_Map.clear();
    }
    void TearDown() override {
        // The registry deletes the control points; curves and patches only
        // refer to them.
        ReaderTest::TearDown();
        InputOlvex::CtrlPt_Map.clear();
        InputOlvex::Nurbs1D_Map.clear();
        InputOlvex::Nurbs2D_Map.clear();
    }
    InputOlvex* read_Nurbs(const std::string& text) {
        InputOlvex* r = reader_On(text);
        r->read_Ctrl_Points();
        r->read_Ctrl_Nets();
        r->read_Nurbs_Setups();
        r->read_Nurbs_Topologies();
        return r;
    }
};

#endif
