#ifndef OLVEX_TESTS_UNIT_OPTIMIZATION_RESPONSEFIXTURES_H
#define OLVEX_TESTS_UNIT_OPTIMIZATION_RESPONSEFIXTURES_H

// A whole model with its optimization blocks, read in process: the reader's
// maps of the model, the optimization and the NURBS design start empty, and
// the scratch folder is the working folder while the test runs (the writers
// and the optimization write their files there).

#include "unit/input/ReaderFixture.h"

#include "input/InputControl.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

class OptModelTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        InputOlvex::Output_Map.clear();
        InputOlvex::Material_Map.clear();
        InputOlvex::PropertyMaterial_Map.clear();
        InputOlvex::MembraneProperty_Map.clear();
        InputOlvex::Domain_Map.clear();
        InputOlvex::ElementSet_Map.clear();
        InputOlvex::NodeSet_Map.clear();
        InputOlvex::LoadCurve_Map.clear();
        InputOlvex::NodeLoad_Map.clear();
        InputOlvex::CompCase_Map.clear();
        InputOlvex::Analysis_Map.clear();
        InputOlvex::OptVarBound_Map.clear();
        InputOlvex::OptDesVar_Map.clear();
        InputOlvex::OptRespFunc_Map.clear();
        InputOlvex::OptStateDeriv_Map.clear();
        InputOlvex::CtrlPt_Map.clear();
        InputOlvex::CtrlNet_Map.clear();
        InputOlvex::NurbsSetup_Knot_Map.clear();
        InputOlvex::NurbsSetup_Degree_Map.clear();
        InputOlvex::Nurbs1D_Map.clear();
        InputOlvex::Nurbs2D_Map.clear();
        InputOlvex::DesignNode_Map.clear();
        InputOlvex::DesignElement_Map.clear();
        InputOlvex::DesignSupport_Map.clear();
        InputOlvex::DesignLoad_Map.clear();
        ASSERT_EQ(getcwd(cwd, sizeof(cwd)) != nullptr, true);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(cwd), 0);
        ReaderTest::TearDown();
    }
    // Writes the text as "master.dat" and reads the whole problem.
    void load(const std::string& text) {
        write("master.dat", text);
        InputControl control("master.dat", "out", dir + "/", registry);
        control.load_Problem();
    }

    char cwd[4096];
};

#endif
