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
        clear_Reader_Maps();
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
