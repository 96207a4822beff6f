#ifndef OLVEX_TESTS_UNIT_NURBS_INPUT_NURBSINPUTFIXTURE_H
#define OLVEX_TESTS_UNIT_NURBS_INPUT_NURBSINPUTFIXTURE_H

// A reader on a small input text with a fresh registry and the reader maps
// emptied; read_Nurbs reads the four NURBS sections in the program's order.

#include "unit/input/ReaderFixture.h"

#include "input/olvex/InputOlvex.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "support/LogCapture.h"

class NurbsInputTest : public ClearedMapsReaderTest {
protected:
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
