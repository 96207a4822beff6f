#ifndef OLVEX_TESTS_UNIT_WRITERS_WRITERTESTSUPPORT_H
#define OLVEX_TESTS_UNIT_WRITERS_WRITERTESTSUPPORT_H

// Scratch folders and writer factories for the writer tests.

#include "output/gid/OutputGid.h"
#include "support/OlvexRun.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace writers_test {

// A fresh, empty folder; `prefix` ends with "/" and serves as the writers'
// path prefix, so every file lands inside.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = olvex_test::make_Scratch_Dir("olvex_writers_");
        prefix = dir + "/";
    }
    void TearDown() override { olvex_test::release_Scratch_Dir(dir); }

    std::string path(const std::string& name) const { return prefix + name; }
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }
    std::string read(const std::string& name) const { return olvex_test::read_file(path(name)); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }

    std::string dir;
    std::string prefix;
};

// The switches of one PC-OUT block, with the defaults of a block that sets none.
struct Switches {
    int id = 1;
    std::string stem = "out";
    int geom = 0, disp = 0, stress = 0, prec = 8, pure_grad = 0, smooth_grad = 0, design_update = 0,
        design_variable = 0, filter_function = 0, variable_bound = 0, opt_design = 0, domain_decomp = 0,
        spread_files = 0, append = 0, fpn = 0;
    int support_force = 0, nodal_director_ref = 0, nodal_director_act = 0, temperature = 0;
};

inline std::unique_ptr<OutputGid> make_Gid(const Switches& s, const std::string& prefix) {
    return std::unique_ptr<OutputGid>(new OutputGid(
        s.id, s.stem, prefix, s.geom, s.disp, s.stress, s.prec, s.pure_grad, s.smooth_grad, s.design_update,
        s.design_variable, s.filter_function, s.variable_bound, s.opt_design, s.domain_decomp, s.spread_files,
        s.append, s.fpn, OutputBasis::value_Offset_For(s.prec, s.fpn), s.support_force, s.nodal_director_ref,
        s.nodal_director_act, s.temperature));
}

// The data types 0 to 16 that the writer wants.
inline std::vector<int> wanted_Types(OutputBasis& writer) {
    std::vector<int> types;
    for (int t = 0; t <= 16; ++t)
        if (writer.output_Necessary(t)) types.push_back(t);
    return types;
}

}  // namespace writers_test

#endif
