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

#endif
