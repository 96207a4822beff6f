// The Python scripts that write example models: `--help` prints their usage
// and whole description (no traceback, nothing cut short), and run without
// arguments each writes its example's input byte for byte. Skipped where no
// python3 is installed.

#include "support/OlvexRun.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Generator {
    std::string script;    // under examples/
    std::string example;   // the input it writes, under examples/
    std::string written;   // the file it writes by default; empty: standard output
    std::string tail;      // the end of its description
};

const std::vector<Generator>& generators() {
    static const std::vector<Generator> list = {
        {"geodesic/make_quarter_cylinder.py", "geodesic/quarter_cylinder.dat", "", "names the new\nPart of every element."},
        {"formfinding/make_catenoid.py", "formfinding/catenoid.dat", "", "the form-found model in input syntax."},
        {"shell_roof/make_shell_roof.py", "shell_roof/shell_roof.dat", "shell_roof.dat", "is 0.3024 (downwards)."},
        {"tutorial_plate/make_tutorial_plate.py", "tutorial_plate/tutorial_plate.dat", "",
         "make_tutorial_plate.py 8 --soft > plate8.dat"},
    };
    return list;
}

bool have_Python() {
    static const bool found = std::system("python3 --version > /dev/null 2>&1") == 0;
    return found;
}

// Runs the command in the folder; the exit status of the shell (-1 when it
// did not end normally).
int run_In(const std::string& dir, const std::string& command) {
    const int status = std::system(("cd '" + dir + "' && " + command).c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string script_Path(const Generator& g) { return std::string(OLVEX_EXAMPLES) + "/" + g.script; }

std::string script_Name(const Generator& g) { return g.script.substr(g.script.rfind('/') + 1); }

TEST(ExampleGenerators, HelpPrintsTheUsageAndTheWholeDescription) {
    if (!have_Python()) GTEST_SKIP() << "no python3";
    for (const Generator& g : generators()) {
        SCOPED_TRACE(g.script);
        olvex_test::ScratchDir dir("olvex_generator_");
        EXPECT_EQ(run_In(dir.path(), "python3 '" + script_Path(g) + "' --help > help.txt 2> err.txt"), 0);
        const std::string help = olvex_test::read_file(dir.path() + "/help.txt");
        EXPECT_EQ(help.rfind("usage: " + script_Name(g) + " [-h]", 0), 0u) << help;
        EXPECT_NE(help.find(g.tail), std::string::npos) << help;
        EXPECT_EQ(olvex_test::read_file(dir.path() + "/err.txt"), "");
        // Help writes no model.
        if (!g.written.empty()) {
            EXPECT_EQ(olvex_test::read_file(dir.path() + "/" + g.written), "");
        }
    }
}

TEST(ExampleGenerators, WithoutArgumentsEachWritesItsExample) {
    if (!have_Python()) GTEST_SKIP() << "no python3";
    for (const Generator& g : generators()) {
        SCOPED_TRACE(g.script);
        olvex_test::ScratchDir dir("olvex_generator_");
        const std::string written = g.written.empty() ? "model.dat" : g.written;
        const std::string redirect = g.written.empty() ? " > model.dat" : "";
        ASSERT_EQ(run_In(dir.path(), "python3 '" + script_Path(g) + "'" + redirect), 0);
        const std::string text = olvex_test::read_file(dir.path() + "/" + written);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(text == olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + g.example))
            << "the example differs from what " << g.script << " writes";
    }
}

}  // namespace
