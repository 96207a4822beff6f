// The marker lines of the form-finding restart file: a later run reads the
// file whole, refuses it cut short, reads what a user appends after it, and
// reads older files without markers as before.

#include "unit/control/formfinding/FormfindingModels.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

using namespace ff_test;
using olvex_test::RunResult;
using olvex_test::run_olvex;
using olvex_test::run_olvex_on;
using olvex_test::split_lines;

namespace {

const char* const kOpening = "! Olvex restart file";
const char* const kClosing = "! End of the Olvex restart file";
const char* const kRestart = "Fofi_restart_file_3.dat";

// The blocks a restart file does not hold, to go on with one form-finding step.
std::string continuation() {
    return "PC-SOLVER 1 : SANDIA_LDL\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1.0  NUE = 0.0  DENS = 0.0\n"
           "EL-PART 1 NAME = membrane\n" +
           formfinding_Tail(1, "1e-6", 20);
}

// The text without its line holding `line` (whole lines only).
std::string without_Line(const std::string& text, const std::string& line) {
    std::string out;
    for (const std::string& l : split_lines(text))
        if (l != line) out += l + "\n";
    return out;
}

// The text up to the line end before its last line that starts with `start`:
// the file cut at a line end.
std::string cut_Before_Last(const std::string& text, const std::string& start) {
    const size_t at = text.rfind("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return text.substr(0, at + 1);
}

std::string with_Crlf(const std::string& text) {
    std::string out;
    for (const std::string& l : split_lines(text)) out += l + "\r\n";
    return out;
}

}  // namespace

TEST(RestartMarkers, TheFileIsFramedAndReadWholeCutShortRefusedAndWithoutMarkersAsBefore) {
    // The flat square with its centre lifted: form finding pulls it flat and
    // leaves the restart file, whose BC-DIRICHLET 1 holds the eight edge nodes.
    const RunResult first = run_olvex_on(flat_Square({0.5, 0.5, 0.3}) + formfinding_Tail(3, "1e-6", 20));
    ASSERT_EQ(first.exit_status, 0) << first.out_err;
    const std::string whole = first.file(kRestart);
    const std::vector<std::string> lines = split_lines(whole);
    ASSERT_GE(lines.size(), 3u) << whole;
    EXPECT_EQ(lines.front(), kOpening);
    EXPECT_EQ(lines.back(), kClosing);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kClosing)), 1);
    // Cut at a line end: the last support line of the edge nodes is lost.
    const std::string cut = cut_Before_Last(whole, "  NODE  9  DISP_X");
    const std::string unmarked = without_Line(without_Line(whole, kOpening), kClosing);

    enum Outcome {
        kRuns,     // read with no warning, and the continuation runs
        kRead,     // read with no warning
        kRefused,  // refused when read
    };
    struct Case {
        const char* what;
        std::string restart;  // the restart file's text
        bool appended;        // the continuation appended to it, else a master file includes it
        Outcome outcome;
        int opening_line = 1;  // where the opening line stands (a refused file)
    };
    const Case cases[] = {
        {"the whole file, the continuation appended after its closing line", whole, true, kRuns},
        {"the whole file, included", whole, false, kRuns},
        {"the whole file with CR LF line ends, included", with_Crlf(whole), false, kRuns},
        {"cut at a line end, included", cut, false, kRefused},
        {"cut at a line end, the continuation appended", cut, true, kRefused},
        // A note or blank lines a user puts above the opening line.
        {"cut at a line end below a note, included", "! copied from the form-finding run\n" + cut, false, kRefused,
         2},
        {"cut at a line end below blank lines, the continuation appended", "\n\n" + cut, true, kRefused, 3},
        {"the whole file below a note, included", "! copied from the form-finding run\n" + whole, false, kRuns},
        {"an older file without markers, included", unmarked, false, kRuns},
        // Read as before: the edge node that lost its support lets its
        // element collapse in the form finding that follows.
        {"an older file without markers cut at a line end, included", without_Line(cut, kOpening), false, kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r =
            c.appended ? run_olvex({kRestart}, {{kRestart, c.restart + continuation()}})
                       : run_olvex({"model.dat"}, {{"model.dat", "PC-INCLUDE\n  " + std::string(kRestart) + "\n" +
                                                                    continuation()},
                                                   {kRestart, c.restart}});
        if (c.outcome == kRuns) {
            EXPECT_EQ(r.exit_status, 0) << r.out_err;
            EXPECT_EQ(r.out_err, "");
            EXPECT_TRUE(r.has_file("Fofi_restart_file_1.dat"));
            continue;
        }
        if (c.outcome == kRead) {
            bool preprocessed = false;
            for (const std::string& m : r.log_messages())
                preprocessed = preprocessed || m.rfind("complete preprocessing done in", 0) == 0;
            EXPECT_TRUE(preprocessed) << r.out_log;
            EXPECT_EQ(r.out_err.find("Warning"), std::string::npos) << r.out_err;
            EXPECT_EQ(r.out_err.find("Restart file"), std::string::npos) << r.out_err;
            continue;
        }
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(),
                  (std::vector<std::string>{
                      "Error in InputOlvex::InputOlvex:",
                      std::string("Restart file Fofi_restart_file_3.dat is incomplete: it holds the line '! Olvex "
                                  "restart file' (line ") +
                          std::to_string(c.opening_line) +
                          ") but its closing line '! End of the Olvex restart file' is missing after it.",
                      "The file was cut short after it was written (a copy broken off, a disk that ran full); "
                      "write it again.",
                      "Exit!"}))
            << r.out_err;
        EXPECT_FALSE(r.has_file("Fofi_restart_file_1.dat"));
    }
}
