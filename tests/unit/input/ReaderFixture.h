#ifndef OLVEX_TESTS_UNIT_INPUT_READERFIXTURE_H
#define OLVEX_TESTS_UNIT_INPUT_READERFIXTURE_H

// A registry and a scratch folder for building readers on small input texts.

#include "control/GlobalObjectManager.h"
#include "input/olvex/InputOlvex.h"
#include "output/LogSinks.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Empties the reader-side maps of the model blocks, which every reader of
// the process shares, so that a test reads only its own blocks. The objects
// they point to belong to the registry (or are plain values). The writers of
// Output_Map belong to no registry: a test that reads PC-OUT blocks clears
// that map itself.
inline void clear_Reader_Maps() {
    InputOlvex::Material_Map.clear();
    InputOlvex::PropertyMaterial_Map.clear();
    InputOlvex::MembraneProperty_Map.clear();
    InputOlvex::Shell8Property_Map.clear();
    InputOlvex::NurbsKLProperty_Map.clear();
    InputOlvex::Domain_Map.clear();
    InputOlvex::ElementSet_Map.clear();
    InputOlvex::NodeSet_Map.clear();
    InputOlvex::LoadCurve_Map.clear();
    InputOlvex::NodeLoad_Map.clear();
    InputOlvex::CompCase_Map.clear();
    InputOlvex::Analysis_Map.clear();
    InputOlvex::MeshRegularization_Map.clear();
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
    InputOlvex::OptVarBound_Map.clear();
    InputOlvex::OptDesVar_Map.clear();
    InputOlvex::OptRespFunc_Map.clear();
    InputOlvex::OptStateDeriv_Map.clear();
    InputOlvex::PartNaming_Map.clear();
    InputOlvex::PropertyNaming_Map.clear();
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        olvex_log::attach_Stderr_Sinks();  // a fatal exit shows its reason
        registry = new GlobalObjectManager();
        dir = olvex_test::make_Scratch_Dir("olvex_input_");
    }
    void TearDown() override {
        delete registry;
        olvex_test::release_Scratch_Dir(dir);
    }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }
    InputOlvex* reader_On(const std::string& text, const std::string& name = "m.dat") {
        return new InputOlvex(registry, write(name, text));
    }
    // The range as text.
    static std::string text_Of(const TextRange& r) { return std::string(r.first, r.last); }
    static std::vector<std::string> texts_Of(const std::vector<TextRange>& ranges) {
        std::vector<std::string> out;
        for (const TextRange& r : ranges) out.push_back(text_Of(r));
        return out;
    }

    GlobalObjectManager* registry = nullptr;
    std::string dir;
};

// A reader test that starts and ends with the reader maps emptied. The
// registry goes first: it deletes the objects some maps only refer to
// (control points, to which curves and patches refer).
class ClearedMapsReaderTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        clear_Reader_Maps();
    }
    void TearDown() override {
        ReaderTest::TearDown();
        clear_Reader_Maps();
    }
};

#endif
