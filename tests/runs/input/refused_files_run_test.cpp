// Files the reader must refuse, each under its own cause: a restart file cut
// short below a note, a real field whose text is no finite number, a stored
// DOF value, initial coordinate, geometry update or thickness of no sensible
// size, a file saved with a UTF-8 byte-order mark (at its start or on a later
// line), a restart file with a NODE line missing, a file read twice, an EL-IF
// block where none is read.
// Each used to pass unnoticed or end under a misleading message.

#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using olvex_test::RunResult;
using olvex_test::run_olvex;
using olvex_test::run_olvex_on;
using Lines = std::vector<std::string>;

const auto example = olvex_test::example_text;
const auto replaced = olvex_test::replaced_once;
using olvex_test::line_Of;

const char* const kRestart = "Fofi_restart_file_60.dat";
const char* const kBom = "\xEF\xBB\xBF";

// The example catenoid's form-finding restart file (60 steps).
std::string catenoid_Restart() {
    const RunResult r = run_olvex_on(example("formfinding/catenoid.dat"), "catenoid.dat");
    EXPECT_EQ(r.exit_status, 0) << r.out_err;
    return r.file(kRestart);
}

// A master file that includes the restart file and adds the blocks it does
// not hold (the example's solver, material, part, load case, domain, form
// finding and problem): the way a user goes on from the found shape.
std::string catenoid_Continuation() {
    const std::string model = example("formfinding/catenoid.dat");
    const std::string::size_type solver = model.find("PC-SOLVER 1");
    const std::string::size_type prop = model.find("EL-PROP 1");
    const std::string::size_type part = model.find("EL-PART 1");
    const std::string::size_type nodes = model.find("ND-COOR");
    const std::string::size_type load_case = model.find("LD-COM 1");
    return std::string("PC-INCLUDE\n  ") + kRestart + "\n" + model.substr(solver, prop - solver) +
           model.substr(part, nodes - part) + model.substr(load_case);
}

// The text without its last n lines.
std::string without_Last_Lines(const std::string& text, int n) {
    std::string::size_type end = text.size();
    if (end > 0 && text[end - 1] == '\n') --end;
    for (int i = 0; i < n; ++i) end = text.rfind('\n', end - 1);
    return text.substr(0, end + 1);
}

// The completeness check's lines on one unparsed line of `file` (its
// echo: the line and its line end), then the byte-order mark's line.
Lines mark_Refusal(const std::string& file, int line, const std::string& echoed, const std::string& why) {
    return {"Error in InputBasis::check_For_Complete_Parse:",
            "The following input block has not been successfully parsed:",
            file + " line " + std::to_string(line) + ":",
            echoed,
            "",
            "Exit!",
            file + " line " + std::to_string(line) + why};
}
const char* const kStartsWithMark =
    " starts with a UTF-8 byte-order mark (bytes EF BB BF): save the file without it.";

std::string finite_Refusal(const std::string& field, const std::string& file, int line, const std::string& text,
                           const std::string& why) {
    return "Field '" + field + "' (" + file + " line " + std::to_string(line) + ") takes a finite real number: '" +
           text + "' is " + why + " Exit!";
}

}  // namespace

TEST(RefusedFile, EndsTheRunNamingItsCause) {
    const std::string restart = catenoid_Restart();
    ASSERT_NE(restart.find("! Olvex restart file\n"), std::string::npos);
    const std::string continuation = catenoid_Continuation();
    // The restart file's last 4 lines are the closing line, a separator, a
    // blank line and the last support line of the ring nodes (node 216).
    const std::string cut = without_Last_Lines(restart, 4);
    ASSERT_EQ(restart.substr(cut.size()).find("  NODE  216  DISP_X,    DISP_Y,    DISP_Z\n"), 0u) << restart;
    const std::string node_23 = "NODE  23   X  0.866025403784438";
    const std::string oscillator = example("dynamics/oscillator.dat");
    const std::string truss = example("truss/truss.dat");
    const std::string cylinder = example("geodesic/quarter_cylinder.dat");
    const std::string node_168 = "  NODE 168 X 0.442288690219001 Y 0.896872741532688 Z 0.25\n";
    const std::string big_disp = replaced(cylinder, node_168, node_168 + "    DOF = DISP_X  UPD_REF = 0.0  DISP = 1e300\n");
    const std::string big_upd_ref =
        replaced(cylinder, node_168, node_168 + "    DOF = DISP_Z  UPD_REF = -2e51  DISP = 0.0\n");
    // The node's stored initial coordinates, geometry update and thickness,
    // bounded as its coordinates are.
    const std::string big_init_coord = replaced(cylinder, node_168, node_168 + "    INIT_COORD 1e300 0 0\n");
    const std::string big_geom_upd = replaced(cylinder, node_168, node_168 + "    GEOM_UPD 1e51 0.0 -2e51\n");
    const std::string big_thick = replaced(cylinder, node_168, node_168 + "    THICK 1e60\n");
    auto node_168_Value = [](const std::string& what, const std::string& text, const std::string& at,
                             const std::string& value) {
        return what + " of node 168 (model.dat line " + std::to_string(line_Of(text, at)) + ") = " + value +
               " is outside |value| <= 1e50: the element matrices would not stay finite!";
    };

    auto cut_Short = [](int opening_line) {
        return Lines{"Error in InputOlvex::InputOlvex:",
                     std::string("Restart file ") + kRestart +
                         " is incomplete: it holds the line '! Olvex restart file' (line " +
                         std::to_string(opening_line) +
                         ") but its closing line '! End of the Olvex restart file' is missing after it.",
                     "The file was cut short after it was written (a copy broken off, a disk that ran full); write "
                     "it again.",
                     "Exit!"};
    };
    // A restart file's coordinate of node 23 replaced: read from the master
    // file, it used to be dropped and the node reported missing.
    auto restart_Coordinate = [&](const std::string& text) {
        return std::map<std::string, std::string>{{"model.dat", continuation},
                                                  {kRestart, replaced(restart, node_23, "NODE  23   X  " + text)}};
    };
    const int node_23_line = line_Of(restart, node_23);
    // The truss's blocks without the comment lines above them: a file that
    // starts with its first block, "PC-OUT 1 : GID" (line 1), whose line 4
    // is "PC-SOLVER 1 : SANDIA_LDL".
    const std::string truss_blocks = truss.substr(truss.find("PC-OUT 1 : GID\n"));
    ASSERT_EQ(line_Of(truss_blocks, "PC-SOLVER 1 : SANDIA_LDL\n"), 4);
    const std::string solver_line = "PC-SOLVER 1 : SANDIA_LDL";
    // The restart file with a mark in front of node 23's line (the line
    // starts with blanks).
    const std::string::size_type node_23_start = restart.rfind('\n', restart.find(node_23)) + 1;
    const std::string node_23_text =
        restart.substr(node_23_start, restart.find('\n', node_23_start) - node_23_start);
    std::string marked_restart = restart;
    marked_restart.insert(node_23_start, kBom);
    const std::string emod_line = "  EMOD = 210000.0  NUE = 0.3  DENS = 7.85e-9";
    ASSERT_EQ(line_Of(truss, emod_line + "\n"), line_Of(truss, "EMOD"));
    // The restart file without node 175's line: its DOF lines join node
    // 174's record, which then sets each displacement twice (node 174's
    // own lines, then those that were 175's, one line higher now).
    const std::string node_175 = restart.substr(restart.find("  NODE  175   X"));
    const std::string joined = replaced(restart, node_175.substr(0, node_175.find('\n') + 1), "");
    const int node_174_line = line_Of(restart, "NODE  174   X");
    const int node_175_line = line_Of(restart, "NODE  175   X");
    // Each record's DOF lines follow its NODE line: DISP_X, DISP_Y, DISP_Z.
    ASSERT_EQ(restart.substr(restart.find("  NODE  174   X")).find("DOF = DISP_X"),
              restart.substr(restart.find("  NODE  174   X")).find('\n') + 5)
        << restart.substr(restart.find("  NODE  174   X"), 200);
    auto twice = [&](const char* dof, int k) {
        const std::string r = std::string(kRestart) + " line ";
        return std::string("NODE 174 (") + r + std::to_string(node_174_line) + ") sets " + dof + " twice (" + r +
               std::to_string(node_174_line + k) + " and " + r + std::to_string(node_175_line - 1 + k) + ").";
    };
    // A displacement just above the bound: written with the digits that
    // tell it from the bound itself.
    const std::string near_bound =
        replaced(cylinder, node_168, node_168 + "    DOF = DISP_X  UPD_REF = 0.0  DISP = 1.00000001e50\n");
    const std::string too_large = "too large for a real (at most about 1.8e308)!";

    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // the run's files; olvex reads "model.dat"
        Lines error;                               // the whole of out.err's error
    };
    const Case cases[] = {
        // A note or a blank line above the opening line: the closing line
        // must still follow it.
        {"a cut restart file with a note above its opening line",
         {{"model.dat", continuation}, {kRestart, "! copied from the form-finding run\n" + cut}},
         cut_Short(2)},
        {"a cut restart file with a blank line above its opening line",
         {{"model.dat", continuation}, {kRestart, "\n" + cut}},
         cut_Short(2)},
        // A real field whose text is no finite number, where it stands.
        {"BETA = nan",
         {{"model.dat", replaced(oscillator, "  BETA = 0.25", "  BETA = nan")}},
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("BETA", "model.dat", line_Of(oscillator, "  BETA = 0.25"), "nan", "not finite!")}},
        {"GAMMA = 1e400",
         {{"model.dat", replaced(oscillator, "GAMMA = 0.5\n", "GAMMA = 1e400\n")}},
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("GAMMA", "model.dat", line_Of(oscillator, "GAMMA = 0.5\n"), "1e400", too_large)}},
        {"DENS = inf",
         {{"model.dat", replaced(oscillator, "DENS = 1.0", "DENS = inf")}},
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("DENS", "model.dat", line_Of(oscillator, "DENS = 1.0"), "inf", "not finite!")}},
        {"EMOD = nan",
         {{"model.dat", replaced(truss, "EMOD = 210000.0", "EMOD = nan")}},
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("EMOD", "model.dat", line_Of(truss, "EMOD = 210000.0"), "nan", "not finite!")}},
        {"a restart-file coordinate nan", restart_Coordinate("nan"),
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("X", kRestart, node_23_line, "nan", "not finite!")}},
        {"a restart-file coordinate 1e999", restart_Coordinate("1e999"),
         {"Error in InputBasis::refuse_Real_Text:", finite_Refusal("X", kRestart, node_23_line, "1e999", too_large)}},
        {"a restart-file coordinate 1.5.5", restart_Coordinate("1.5.5"),
         {"Error in InputBasis::refuse_Real_Text:",
          finite_Refusal("X", kRestart, node_23_line, "1.5.5", "not a number!")}},
        // A stored DOF value bounded as a coordinate is (|value| <= 1e50).
        {"a stored displacement of 1e300",
         {{"model.dat", big_disp}},
         {"Error in InputOlvex::set_Node:",
          "DISP of dof 'DISP_X' of node 168 (model.dat line " + std::to_string(line_Of(big_disp, "DISP = 1e300")) +
              ") = 1e+300 is outside |value| <= 1e50: the element matrices would not stay finite!",
          "Exit!"}},
        {"a stored reference update of -2e51",
         {{"model.dat", big_upd_ref}},
         {"Error in InputOlvex::set_Node:",
          "UPD_REF of dof 'DISP_Z' of node 168 (model.dat line " +
              std::to_string(line_Of(big_upd_ref, "UPD_REF = -2e51")) +
              ") = -2e+51 is outside |value| <= 1e50: the element matrices would not stay finite!",
          "Exit!"}},
        {"a stored initial coordinate of 1e300",
         {{"model.dat", big_init_coord}},
         {"Error in InputOlvex::set_Node:", node_168_Value("INIT_COORD value 1", big_init_coord, "INIT_COORD", "1e+300"),
          "Exit!"}},
        // Every value of the list is checked, each named by its place.
        {"a stored geometry update with two values beyond 1e50",
         {{"model.dat", big_geom_upd}},
         {"Error in InputOlvex::set_Node:", node_168_Value("GEOM_UPD value 1", big_geom_upd, "GEOM_UPD", "1e+51"),
          node_168_Value("GEOM_UPD value 3", big_geom_upd, "GEOM_UPD", "-2e+51"), "Exit!"}},
        {"a stored thickness of 1e60",
         {{"model.dat", big_thick}},
         {"Error in InputOlvex::set_Node:", node_168_Value("THICK", big_thick, "THICK 1e60", "1e+60"), "Exit!"}},
        // A byte-order mark: the completeness check's lines (the echo is the
        // mark and the line end of the comment line it stands before), then
        // the reason below them.
        {"an input file saved with a byte-order mark",
         {{"model.dat", kBom + truss}},
         {"Error in InputBasis::check_For_Complete_Parse:",
          "The following input block has not been successfully parsed:", "model.dat line 1:", kBom, "", "Exit!",
          "model.dat line 1 starts with a UTF-8 byte-order mark (bytes EF BB BF): save the file without it."}},
        {"an included restart file saved with a byte-order mark",
         {{"model.dat", continuation}, {kRestart, kBom + restart}},
         {"Error in InputBasis::check_For_Complete_Parse:",
          "The following input block has not been successfully parsed:", std::string(kRestart) + " line 1:", kBom, "", "Exit!",
          std::string(kRestart) +
              " line 1 starts with a UTF-8 byte-order mark (bytes EF BB BF): save the file without it."}},
        // A mark in front of a block is refused when the file is read, not
        // under the look-up that the unread block leads to ("Output block
        // with ID 1 does not exist!", "SolverLin of ID 1 does not not
        // exist!"); every line names its file's true line.
        {"a master file whose mark stands in front of its first block",
         {{"model.dat", kBom + truss_blocks}},
         mark_Refusal("model.dat", 1, kBom + std::string("PC-OUT 1 : GID"), kStartsWithMark)},
        {"an included file whose mark stands in front of its first block",
         {{"model.dat", "PC-INCLUDE\n  solver.dat\n\n" + replaced(truss_blocks, solver_line + "\n", "")},
          {"solver.dat", kBom + solver_line + "\n"}},
         mark_Refusal("solver.dat", 1, kBom + solver_line, kStartsWithMark)},
        {"a mark in front of line 4, where two files were joined",
         {{"model.dat", replaced(truss_blocks, solver_line, kBom + solver_line)}},
         mark_Refusal("model.dat", 4, kBom + solver_line, kStartsWithMark)},
        {"a mark below comment lines",
         {{"model.dat", replaced(truss, solver_line, kBom + solver_line)}},
         mark_Refusal("model.dat", line_Of(truss, solver_line), kBom + solver_line, kStartsWithMark)},
        {"a mark inside an included restart file's node block",
         {{"model.dat", continuation}, {kRestart, marked_restart}},
         mark_Refusal(kRestart, node_23_line, kBom + node_23_text, kStartsWithMark)},
        {"a mark inside a line",
         {{"model.dat", replaced(truss, "EMOD = 210000.0", std::string("EMOD = ") + kBom + "210000.0")}},
         mark_Refusal("model.dat", line_Of(truss, "EMOD"), "  EMOD = " + std::string(kBom) + emod_line.substr(9),
                      " holds a UTF-8 byte-order mark (bytes EF BB BF) after its first 9 characters: remove it.")},
        {"a restart file with a NODE line missing",
         {{"model.dat", continuation}, {kRestart, joined}},
         {"Error in InputOlvex::set_Node:", "Multiple definition of DISP_X at node 174!",
          "Multiple definition of DISP_Y at node 174!", "Multiple definition of DISP_Z at node 174!", "Exit!",
          twice("DISP_X", 1), twice("DISP_Y", 2), twice("DISP_Z", 3),
          "A node record holds each DOF once: a missing NODE line joins two records."}},
        {"a stored displacement just above the bound",
         {{"model.dat", near_bound}},
         {"Error in InputOlvex::set_Node:",
          "DISP of dof 'DISP_X' of node 168 (model.dat line " +
              std::to_string(line_Of(near_bound, "DISP = 1.00000001e50")) +
              ") = 1.00000001e+50 is outside |value| <= 1e50: the element matrices would not stay finite!",
          "Exit!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex({"model.dat"}, c.files);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(), c.error) << r.out_err;
        EXPECT_EQ(r.out_log.find("starting Solution"), std::string::npos) << "the run went on to solve";
    }

    // The whole restart file below the same note runs on: the check does not
    // refuse what it should read.
    const RunResult whole =
        run_olvex({"model.dat"}, {{"model.dat", continuation},
                                  {kRestart, "! copied from the form-finding run\n\n" + restart}});
    EXPECT_EQ(whole.exit_status, 0) << whole.out_err;
    EXPECT_EQ(whole.out_err, "");
}

TEST(RefusedFile, ABlockReadTwiceOrWhereItIsNotReadSaysWhy) {
    const std::string truss = example("truss/truss.dat");
    const std::string solver_line = "PC-SOLVER 1 : SANDIA_LDL\n";
    const std::string output_block = "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n";
    const std::string no_solver = replaced(truss, solver_line, "");
    // The master file including itself, with the output block in a file of
    // its own (output blocks are read first): the solver is the first block
    // read twice.
    const std::string self_including = "PC-INCLUDE\n  out.dat\n  model.dat\n\n" + replaced(truss, output_block, "");
    const Lines repeated_solver = {"Error in GlobalObjectManager::add_SolverLin:", "SolverLin of ID 1 exists already!"};
    auto with = [](Lines lines, const std::string& line) {
        lines.push_back(line);
        return lines;
    };

    // The coupled example: its EL-IF block stands right after the element
    // block, where EL-IF blocks are read. Moved below the support block, it
    // is not read; a second one there is text no block accepts.
    const std::string saddle = example("coupled/saddle.dat");
    const std::string interface_block = "EL-IF 1\n  NIP 1 1 0 (1-16)\n  MSHTAG= 1 BORDER= 0\n";
    const std::string moved = replaced(replaced(saddle, interface_block, ""), "LD-COM 1\n", interface_block + "\nLD-COM 1\n");
    const std::string second = replaced(saddle, "LD-COM 1\n",
                                        "EL-IF 2\n  NIP 1 1 0 (1-16)\n  MSHTAG= 1 BORDER= 0\n\nLD-COM 1\n");
    auto not_read = [](const std::string& id, int line) {
        return "EL-IF " + id + " (model.dat line " + std::to_string(line) +
               ") is not read where it stands: an EL-IF block is read only at the start of a file or right after a "
               "node block (ND-COOR) or an element block (EL-TOP), behind nothing but blank lines, comments and "
               "other EL-IF blocks. Move it there.";
    };

    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        Lines error;
    };
    const Case cases[] = {
        // One place named twice: the block's file was read twice.
        {"a file included twice",
         {{"model.dat", "PC-INCLUDE\n  solver.dat\n  solver.dat\n\n" + no_solver}, {"solver.dat", solver_line}},
         with(repeated_solver,
              "PC-SOLVER 1 is given twice (solver.dat line 1, read twice: the file is included twice): a block ID "
              "names one block only! Exit!")},
        {"a master file that includes itself",
         {{"model.dat", self_including}, {"out.dat", output_block}},
         with(repeated_solver, "PC-SOLVER 1 is given twice (model.dat line " +
                                   std::to_string(line_Of(self_including, solver_line)) +
                                   ", read twice: the master file includes itself): a block ID names one block "
                                   "only! Exit!")},
        // The interface that an unread EL-IF block would give is missing.
        {"an EL-IF block below another block",
         {{"model.dat", moved}},
         {"Error in InputOlvex::set_analysis_fsi:", "Interface with ID 1 does not exist! Exit!",
          not_read("1", line_Of(moved, "EL-IF 1"))}},
        // An EL-IF block that nothing names: the completeness check.
        {"a second EL-IF block below another block",
         {{"model.dat", second}},
         {"Error in InputBasis::check_For_Complete_Parse:",
          "The following input block has not been successfully parsed:",
          "model.dat line " + std::to_string(line_Of(second, "EL-IF 2")) + ":", "EL-IF 2", "  NIP 1 1 0 (1-16)",
          "  MSHTAG= 1 BORDER= 0", "", "Exit!", not_read("2", line_Of(second, "EL-IF 2"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex({"model.dat"}, c.files);
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
        EXPECT_EQ(r.err_messages(), c.error) << r.out_err;
    }

    // An EL-IF block where it is read but with a fault of its own is
    // refused as unparsed text, without the line on where it must stand.
    const std::string broken = replaced(saddle, "MSHTAG= 1 BORDER= 0", "MSHTAG= x BORDER= 0");
    const RunResult r = run_olvex_on(broken, "model.dat");
    EXPECT_EQ(r.exit_status, 255) << r.out_err;
    EXPECT_EQ(r.out_err.find("is not read where it stands"), std::string::npos) << r.out_err;
}
