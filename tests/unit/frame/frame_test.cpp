// Program frame pieces: time split of the closing line, parts, restart file.

#include "Olvex.h"
#include "Timing.h"
#include "control/Part.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"
#include "support/OlvexRun.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <time.h>
#include <unistd.h>

namespace {

TEST(TimeSplit, SplitsIntoHoursMinutesSeconds) {
    struct Case { double t; int h; int m; double s; };
    for (const Case& c : {Case{3725.5, 1, 2, 5.5}, Case{59.25, 0, 0, 59.25}, Case{60.0, 0, 1, 0.0},
                          Case{7200.0, 2, 0, 0.0}, Case{0.0, 0, 0, 0.0}}) {
        TimeSplit split = split_Time(c.t);
        EXPECT_EQ(split.hours, c.h) << c.t;
        EXPECT_EQ(split.minutes, c.m) << c.t;
        EXPECT_DOUBLE_EQ(split.seconds, c.s) << c.t;
    }
}

// The helpers count processor seconds: a busy loop that the system's
// process clock measures at a tenth of a second reads as a tenth of a second,
// however loaded the machine (wall time plays no part).
TEST(Timing, ElapsedProcessorTimeIsInSeconds) {
    auto process_Seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const double start = get_clock_seconds();
    const double process_start = process_Seconds();
    volatile double sink = 0.0;
    while (process_Seconds() - process_start < 0.1)
        for (int i = 0; i < 1000; ++i) sink = sink + 1.0;
    const double elapsed = get_elapsed_seconds(start);
    const double process = process_Seconds() - process_start;
    EXPECT_GE(elapsed, 0.09);
    EXPECT_NEAR(elapsed, process, 0.02);
}

TEST(PartTest, ListsElementsInOrderAndSetKeepsTheCount) {
    Part part(3, "ROOF");
    EXPECT_EQ(part.get_ID(), 3);
    EXPECT_EQ(part.get_Name(), "ROOF");
    EXPECT_TRUE(part.get_Elements().empty());
    EXPECT_EQ(part.get_Element_Count(), 0);
    ElementBasis* e[5];
    for (int i = 0; i < 5; ++i) e[i] = reinterpret_cast<ElementBasis*>(0x100 * (i + 1));
    for (int i = 0; i < 3; ++i) part.add_Element_Id(e[i]);
    EXPECT_EQ(part.get_Elements(), (std::vector<ElementBasis*>{e[0], e[1], e[2]}));
    EXPECT_EQ(part.get_Element_Count(), 3);
    part.set_Element_Ids({e[0], e[1], e[2], e[3], e[4]});
    EXPECT_EQ(part.get_Elements().size(), 5u);
    EXPECT_EQ(part.get_Element_Count(), 3);
}

class RestartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = olvex_test::make_Scratch_Dir("olvex_restart_");
        old = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old), 0);
        free(old);
        olvex_test::release_Scratch_Dir(dir);
    }
    std::string dir;
    char* old = nullptr;
};

TEST_F(RestartFileTest, NamesCollectsAndReplacesTheFileWholeOnClose) {
    RestartFile file;
    file.append("lost");  // no file name yet: nothing is written
    file.close();
    file.open_New(0, "CutPat");
    EXPECT_EQ(file.get_File_Name(), "CutPat_restart_file_0.dat");
    file.append("A");
    file.append("B\n");
    file.close();
    EXPECT_EQ(olvex_test::read_file("CutPat_restart_file_0.dat"), "AB\n");
    // A new file of the same name leaves the old one complete until it is
    // closed, then replaces it whole.
    file.open_New(0, "CutPat");
    file.append("C");
    EXPECT_EQ(olvex_test::read_file("CutPat_restart_file_0.dat"), "AB\n");
    file.open_New(3, "Fofi");  // closes the file still open
    EXPECT_EQ(olvex_test::read_file("CutPat_restart_file_0.dat"), "C");
    EXPECT_EQ(file.get_File_Name(), "Fofi_restart_file_3.dat");
    file.append("x");
    file.close();
    EXPECT_EQ(olvex_test::read_file("Fofi_restart_file_3.dat"), "x");
    EXPECT_FALSE(std::ifstream("Fofi_restart_file_3.dat.tmp").good());  // no temporary file stays
}

// A marked file lies between the opening and the closing line, each on a line
// of its own; the check refuses only a text that holds the opening line, also
// below a note or blank lines, with no closing line after it.
TEST_F(RestartFileTest, MarkedFileIsFramedAndOnlyACutShortMarkedTextIsRefused) {
    RestartFile file;
    file.open_New(3, "Fofi", true);
    file.append("ND-COOR\n  NODE 1 X 0 Y 0 Z 0");  // the last line has no line end
    file.close();
    EXPECT_EQ(olvex_test::read_file("Fofi_restart_file_3.dat"),
              "! Olvex restart file\nND-COOR\n  NODE 1 X 0 Y 0 Z 0\n! End of the Olvex restart file\n");
    file.open_New(0, "CutPat", true);
    file.close();
    EXPECT_EQ(olvex_test::read_file("CutPat_restart_file_0.dat"),
              "! Olvex restart file\n! End of the Olvex restart file\n");

    struct Case {
        const char* text;
        int opening_line;  // the line of the opening line the refusal names; 0: not refused
    };
    const Case cases[] = {
        {"! Olvex restart file\nND-COOR\n", 1},
        {"! Olvex restart file", 1},
        {"  ! Olvex restart file  \r\nND-COOR\r\n", 1},
        {"! Olvex restart file\nND-COOR\n! End of the Olvex restart file", 0},
        {"! Olvex restart file\r\n! End of the Olvex restart file \r\nPC-PROBLEM\r\n", 0},
        {"", 0},
        {"ND-COOR\n", 0},
        {"! Olvex restart file of my model\nND-COOR\n", 0},
        // A note or blank lines above the opening line leave the check as it is.
        {"! my model\n! Olvex restart file\nND-COOR\n", 2},
        {"\r\n  \n! Olvex restart file\nND-COOR\n", 3},
        {"! copied\n! Olvex restart file\nND-COOR\n! End of the Olvex restart file\n", 0},
        // A closing line counts only after the opening line; a second file
        // appended to a whole one must be whole as well.
        {"! End of the Olvex restart file\n! Olvex restart file\nND-COOR\n", 2},
        {"! Olvex restart file\n! End of the Olvex restart file\n! Olvex restart file\nND-COOR\n", 3},
    };
    for (const Case& c : cases) {
        const olvex_log::Lines lines = RestartFile::check_Complete(c.text, "in.dat", "Reader::read");
        EXPECT_EQ(!lines.empty(), c.opening_line > 0) << c.text;
        if (lines.empty()) continue;
        EXPECT_EQ(lines,
                  (olvex_log::Lines{"Error in Reader::read:",
                                    "Restart file in.dat is incomplete: it holds the line '! Olvex restart file' "
                                    "(line " + std::to_string(c.opening_line) +
                                        ") but its closing line '! End of the Olvex restart file' is missing after "
                                        "it.",
                                    "The file was cut short after it was written (a copy broken off, a disk that ran "
                                    "full); write it again.",
                                    "Exit!"}))
            << c.text;
    }
}

// A restart file that cannot be written ends the run, naming the file and the reason.
TEST_F(RestartFileTest, FileThatCannotBeWrittenEndsTheRun) {
    OLVEX_EXPECT_FATAL(
        {
            RestartFile file;
            file.open_New(1, "missing/opt");
            file.append("lost");
            file.close();
        },
        "Error in RestartFile::close:\n.*File 'missing/opt_restart_file_1.dat' could not be opened for writing: No "
        "such file or directory.\n.*Exit!");
}

// The log files are closed at the end of the run: a record that did not
// reach its file and a file that cannot be closed fail the run there, the
// lines on standard error only.
TEST(LogFiles, AFailedWriteOrCloseFailsTheRunAtItsEnd) {
    auto closed_Behind_The_Sinks_Back = [] {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        olvex_log::attach_File_Sinks(ends[1], "run.err", -1, "run.log");
        ::close(ends[1]);  // writing to it and closing it fail
        rWarning("a warning for run.err");
        const olvex_log::Lines failure = olvex_log::close_Log_Files("Olvex::Run");
        if (!failure.empty()) OLVEX_FAIL_LINES(failure);
    };
    OLVEX_EXPECT_FATAL(closed_Behind_The_Sinks_Back(),
                       "a warning for run.err\n.*Error in Olvex::Run:\n.*File 'run.err' could not be written: Bad "
                       "file descriptor.\n.*File 'run.err' could not be closed: Bad file descriptor.\n.*Exit!");
    // Files that took every record and close cleanly: no lines.
    olvex_test::ScratchDir dir("olvex_logs_");
    const std::string err = dir.path() + "/run.err", log = dir.path() + "/run.log";
    olvex_log::attach_File_Sinks(::open(err.c_str(), O_WRONLY | O_CREAT, 0644), err,
                                 ::open(log.c_str(), O_WRONLY | O_CREAT, 0644), log);
    rInfo("an info record");
    EXPECT_EQ(olvex_log::close_Log_Files("Olvex::Run"), olvex_log::Lines());
    EXPECT_NE(olvex_test::read_file(log).find("an info record"), std::string::npos);
}

// An exception that escapes to the top of the program (a uBLAS check, a
// failed request for memory) ends the run with -1 and an error saying what
// the run was doing, never with an abort.
// The fatal-error macros write their lines in order, as they stand, and end
// the run with 255; OLVEX_REQUIRE fails only when its condition is false.
TEST(FatalError, MacrosWriteTheirLinesInOrderAndEndTheRun) {
    auto formatted = [] { OLVEX_FAIL("ElementTruss1::calc_Stiffness", "Element %d has length %g.", 7, 0.0); };
    OLVEX_EXPECT_FATAL(formatted(),
                       "Error in ElementTruss1::calc_Stiffness:\n[0-9:]* Element 7 has length 0.\n[0-9:]* Exit!\n");
    auto as_they_stand = [] { OLVEX_FAIL_LINES("Error in A::b!", std::string("first"), "Exit!!"); };
    OLVEX_EXPECT_FATAL(as_they_stand(), "Error in A::b!\n[0-9:]* first\n[0-9:]* Exit!!\n");
    auto built = [] {
        const olvex_log::Lines lines = {"Error in A::c:", "second", "third"};
        OLVEX_FAIL_LINES(lines);
    };
    OLVEX_EXPECT_FATAL(built(), "Error in A::c:\n[0-9:]* second\n[0-9:]* third\n");
    auto required = [](int a, int b) { OLVEX_REQUIRE(a > b, "Check", "%d is not above %d", a, b); };
    OLVEX_EXPECT_FATAL(required(1, 2), "Error in Check:\n[0-9:]* 1 is not above 2\n");
    required(2, 1);
    EXPECT_EQ(olvex_log::format("%05.1f|%s|%d", 2.5, "x", -3), "002.5|x|-3");
    EXPECT_EQ(olvex_log::format("%s", std::string(5000, 'a').c_str()).size(), 5000u);
}

TEST(EscapedException, EndsTheRunWithAnErrorNamingTheActivity) {
    OLVEX_EXPECT_FATAL(
        {
            set_Run_Activity("solving problem 3");
            try {
                throw std::out_of_range("index out of range");
            } catch (...) {
                report_Escaped_Exception();
            }
        },
        "Error in Olvex::Run:\n.*internal error while solving problem 3: index out of range\n.*Exit!");
    OLVEX_EXPECT_FATAL(
        {
            set_Run_Activity("reading the input");
            try {
                throw std::bad_alloc();
            } catch (...) {
                report_Escaped_Exception();
            }
        },
        "Error in Olvex::Run:\n.*out of memory while reading the input.\n.*Exit!");
}

}  // namespace

#include "control/ProblemBasis.h"

namespace {

struct RecordingProblem : ProblemBasis {
    RecordingProblem(int id, std::vector<int>* order) : ProblemBasis(id), order(order) {}
    void solve_Yourself() override {
        rInfo("solving %d", get_ID());
        order->push_back(get_ID());
    }
    std::vector<int>* order;
};

TEST(RunLoop, SolvesMasterjobsInOrderUnderNumberedHeadings) {
    std::vector<int> order;
    RecordingProblem p7(7, &order), p2(2, &order);
    olvex_test::LogCapture log;
    solve_Masterjobs({&p7, &p2});
    EXPECT_EQ(order, (std::vector<int>{7, 2}));
    const std::string rule = "--------------------------------------";
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{rule, " ... starting Solution of problem 1:", rule, " ", "solving 7", rule,
                                        " ... starting Solution of problem 2:", rule, " ", "solving 2"}));
}

}  // namespace
