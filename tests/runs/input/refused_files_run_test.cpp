// Files the reader must refuse, each under its own cause: a restart file cut
// short below a note, a real field whose text is no finite number, a stored
// DOF value, initial coordinate, geometry update or thickness of no sensible
// size, a file saved with a UTF-8 byte-order mark.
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
