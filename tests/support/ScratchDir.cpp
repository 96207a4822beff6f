#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace olvex_test {

namespace {

// Whether what runs now has failed: the current test; outside a test (a
// suite's set-up and tear-down) the current suite; otherwise the program.
bool current_Work_Failed() {
    ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->current_test_info()) return ::testing::Test::HasFailure();
    if (const ::testing::TestSuite* suite = unit->current_test_suite()) return suite->Failed();
    return unit->Failed();
}

}  // namespace

std::string make_Scratch_Dir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a scratch folder " + templ);
    return buf.data();
}

void release_Scratch_Dir(const std::string& dir) {
    if (dir.empty()) return;
    if (std::getenv("OLVEX_KEEP_RUNS")) return;
    if (current_Work_Failed()) {
        std::printf("Scratch folder of the failed test kept: %s\n", dir.c_str());
        std::fflush(stdout);
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace olvex_test
