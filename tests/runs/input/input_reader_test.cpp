// Whole-program runs of the input reader: reader choice, includes, the
// completeness check, line ends and node records.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

namespace {

// The lines from the first occurrence of `first` on (empty if absent).
Lines lines_From(const Lines& lines, const std::string& first) {
    auto it = std::find(lines.begin(), lines.end(), first);
    return Lines(it, lines.end());
}

}  // namespace

TEST(InputReaderRun, RefusedFormatsAndMissingFile) {
    auto ans = run_olvex_on("\n", "m.ans");
    EXPECT_EQ(ans.exit_status, 255);
    EXPECT_EQ(ans.err_messages(),
              (Lines{"Error in InputControl::Load_Model:",
                     "ERROR: in InputControl::Load_Model: Ansys input format not yet implemented!"}));
    auto nas = run_olvex_on("\n", "m.nas");
    EXPECT_EQ(nas.exit_status, 255);
    EXPECT_EQ(nas.err_messages(),
              (Lines{"Error in InputControl::Load_Model:",
                     "ERROR: in InputControl::Load_Model: Nastran input format not yet implemented!"}));
    auto missing = run_olvex({"nofile.dat"});
    EXPECT_EQ(missing.exit_status, 255);
    EXPECT_EQ(missing.err_messages(),
              (Lines{"ERROR: in InputOlvex::InputOlvex: the input file nofile.dat", "could not be opened!"}));
}

TEST(InputReaderRun, IncludedFileHoldsTheNodes) {
    auto r = run_olvex({"m.dat"},
                       {{"m.dat", olvex_test::read_file(olvex_test::test_data("data/input/include_master.dat"))},
                        {"include_nodes.dat",
                         olvex_test::read_file(olvex_test::test_data("data/input/include_nodes.dat"))}});
    // Read completely; the model holds no problem, which is the only error.
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
    Lines log = r.log_messages();
    Lines expected = {"Reading input file: m.dat", " ", "1 additional input file(s) found:", " - include_nodes.dat",
                      " "};
    Lines head = lines_From(log, "Reading input file: m.dat");
    ASSERT_GE(head.size(), expected.size());
    EXPECT_EQ(Lines(head.begin(), head.begin() + static_cast<long>(expected.size())), expected);

    // Without an include block neither the count nor the list is logged.
    auto plain = run_olvex_on("ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n", "m.dat");
    EXPECT_EQ(plain.err_messages(),
              (Lines{"Error in Olvex::Run_Shell_Mode:", "The input holds no problem to solve (no PC-PROBLEM block)."}));
    for (const std::string& line : plain.log_messages()) EXPECT_EQ(line.find("additional input file"), std::string::npos);
}

// The names of PC-INCLUDE are read from the working folder, with the path
// prefix of "olvex PREFIX file" in front as text, never from the folder of
// the master file: the master sub/m.dat reads include_nodes.dat of the
// working folder; with the prefix "sub/" it reads sub/include_nodes.dat, and
// without that file the run ends naming it.
TEST(InputReaderRun, IncludedNamesAreReadFromTheWorkingFolderWithThePathPrefix) {
    const std::string master = olvex_test::read_file(olvex_test::test_data("data/input/include_master.dat"));
    const std::string nodes = olvex_test::read_file(olvex_test::test_data("data/input/include_nodes.dat"));
    const Lines no_problem = {"Error in Olvex::Run_Shell_Mode:",
                              "The input holds no problem to solve (no PC-PROBLEM block)."};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* prelude;  // puts the files in place
        const char* included;  // the name the log lists
        Lines err;
    };
    const Case cases[] = {
        {"master in a folder, no prefix", {"sub/m.dat"}, "mkdir sub && mv m.dat sub/", "include_nodes.dat",
         no_problem},
        {"prefix sub/", {"sub/", "m.dat"}, "mkdir sub && mv m.dat include_nodes.dat sub/", "sub/include_nodes.dat",
         no_problem},
        {"prefix sub/, the file beside the folder only", {"sub/", "m.dat"}, "mkdir sub && mv m.dat sub/",
         "sub/include_nodes.dat",
         {"ERROR: in InputOlvex::InputOlvex: the input file sub/include_nodes.dat", "could not be opened!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_olvex(c.args, {{"m.dat", master}, {"include_nodes.dat", nodes}}, 0, c.prelude);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(), c.err) << r.out_err;
        const Lines log = r.log_messages();
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(" - ") + c.included), log.end()) << r.out_log;
    }
}

TEST(InputReaderRun, IncludeInsideAnIncludedFileIsUnparsed) {
    auto r = run_olvex({"m.dat"}, {{"m.dat", "PC-INCLUDE\n  nodes.dat\n"},
                                   {"nodes.dat", "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\nPC-INCLUDE\n  other.dat\n"},
                                   {"other.dat", "ND-COOR\n  NODE 2 X 0 Y 0 Z 0\n"}});
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in InputBasis::check_For_Complete_Parse:",
                     "The following input block has not been successfully parsed:", "nodes.dat line 3:", "PC-INCLUDE",
                     "  other.dat", "", "Exit!"}));
}

TEST(InputReaderRun, StrayLineBetweenBlocksEndsTheRun) {
    auto r = run_olvex_on(
        "ND-COOR\n"
        "  NODE 1 X 0 Y 0 Z 0\n"
        "XYZ 12\n"
        "ND-COOR\n"
        "  NODE 2 X 1 Y 0 Z 0\n");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err_messages(), (Lines{"Error in InputBasis::check_For_Complete_Parse:",
                                       "The following input block has not been successfully parsed:",
                                       "model.dat line 3:", "XYZ 12", "", "Exit!"}));
}

TEST(InputReaderRun, LineEndsAndComments) {
    const std::string lf =
        "! a model\n"
        "ND-COOR   ! nodes follow\n"
        "  NODE 1 X 0 Y 0 Z 0   ! first\n"
        "!  NODE 9 X 0 Y 0 Z 0\n"
        "  NODE 2 X 1 Y 0 Z 0\n"
        "    DOF = DISP_X DISP = 1\n";
    std::string crlf, cr;
    for (char c : lf) {
        if (c == '\n') {
            crlf += "\r\n";
            cr += "\r";
        } else {
            crlf += c;
            cr += c;
        }
    }
    for (const std::string& text : {lf, crlf, cr, lf.substr(0, lf.size() - 1)}) {
        auto r = run_olvex_on(text);
        // Read completely: the missing problem is the only error.
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(), (Lines{"Error in Olvex::Run_Shell_Mode:",
                                           "The input holds no problem to solve (no PC-PROBLEM block)."}));
    }
}

TEST(InputReaderRun, NodeRecordErrors) {
    auto r = run_olvex_on(
        "ND-COOR\n"
        "  NODE 11 X 0 Y 0 Z 0\n"
        "  NODE 12 X 0 Y 0 Z 0\n"
        "    DOF = DISP_Z\n"
        "    DOF = DISP_Z  DISP = 1\n");
    EXPECT_EQ(r.exit_status, 255);
    // Below the record's fault lines: the record and both settings, and why
    // a record gives a DOF twice (a NODE line left out joins two records).
    EXPECT_EQ(r.err_messages(),
              (Lines{"Error in InputOlvex::set_Node:", "Multiple definition of DISP_Z at node 12!", "Exit!",
                     "NODE 12 (model.dat line 3) sets DISP_Z twice (model.dat line 4 and model.dat line 5).",
                     "A node record holds each DOF once: a missing NODE line joins two records."}));

    auto dup = run_olvex_on("ND-COOR\n  NODE 3 X 0 Y 0 Z 0\nND-COOR\n  NODE 3 X 1 Y 0 Z 0\n");
    EXPECT_EQ(dup.exit_status, 255);
    EXPECT_EQ(dup.err_messages(),
              (Lines{"Error in GlobalObjectManager::add_Node:", "Node of ID 3 exists already!",
                     "NODE 3 is given twice (model.dat line 2 and model.dat line 4): a node ID names one node only! "
                     "Exit!"}));
}

TEST(InputReaderRun, ElementRecordWithUnknownPartEndsTheRun) {
    auto r = run_olvex_on(
        "ND-COOR\n"
        "  NODE 1 X 0 Y 0 Z 0\n"
        "EL-TOP 1\n"
        "  NEL 1 7 1 1\n");
    EXPECT_EQ(r.exit_status, 255);
    // Property 1 names no material: the warning comes before the part look-up.
    EXPECT_EQ(r.err_messages(), (Lines{"Material for part 7 not valid", "Error in GlobalObjectManager::get_Part_Of_Id:",
                                       "Part of ID 7 does not not exist!",
                                       "The part field of NEL 1 (model.dat line 4) names EL-PART 7, which no block "
                                       "defines! Exit!"}));
}
