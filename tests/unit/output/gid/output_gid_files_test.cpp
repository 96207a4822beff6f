// Which files a GiD writer creates, empties and heads when it is built, and
// which data types it then wants.

#include "unit/output/WriterTestSupport.h"

#include "support/LogCapture.h"

using writers_test::make_Gid;
using writers_test::Switches;
using writers_test::wanted_Types;

namespace {

// Exact first line of a result file. Comparing a whole file with it also shows that the header
// stands there once and that nothing follows it.
const std::string HEADER = "GiD Post Results File 1.0\n";

class GidFiles : public writers_test::ScratchDir {};

TEST_F(GidFiles, GeomAloneEmptiesTheMeshFileAndTouchesNoResultFile) {
    // The old content matters: without it an empty file would only show that the file was created,
    // not that a leftover one was emptied.
    write("out.post.msh", "mesh of an earlier run\n");
    Switches s;
    s.geom = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_TRUE(exists("out.post.msh"));
    EXPECT_EQ(read("out.post.msh"), "");
    EXPECT_FALSE(exists("out.post.res"));
    EXPECT_FALSE(exists("includes.dat"));
    EXPECT_EQ(wanted_Types(*gid), (std::vector<int>{0, 1}));
    EXPECT_EQ(gid->get_File_Of_Data_Type(0), path("out.post.msh"));
}

TEST_F(GidFiles, DispStartsTheResultFileWithItsHeader) {
    // Stale text again, so that a file holding just the header proves that it was emptied before
    // the header went in.
    write("out.post.res", "results of an earlier run\n");
    Switches s;
    s.disp = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_EQ(read("out.post.res"), HEADER);
    EXPECT_FALSE(exists("out.post.msh"));
    EXPECT_EQ(wanted_Types(*gid), (std::vector<int>{2}));
}

TEST_F(GidFiles, AppendKeepsTheResultFileAndAddsToIt) {
    write("out.post.res", "earlier\n");
    Switches s;
    s.disp = 1;
    s.append = 1;
    auto gid = make_Gid(s, prefix);
    // Read once before any output is handed over: with append on, construction must add neither a
    // header nor anything else.
    EXPECT_EQ(read("out.post.res"), "earlier\n");
    // The call passes step 2, node 7 and data type 2, the type that disp turns on. Three
    // components make it a "Vector" block, and the step ends up behind the load case name. The
    // block is compared after write_Output_Files, so nothing here says whether it reaches the file
    // earlier.
    gid->write_Node_Output(2, 7, std::vector<double>{1.0, 2.0, 3.0}, 2, "Displacement", "Load Case");
    gid->write_Output_Files();
    EXPECT_EQ(read("out.post.res"),
              "earlier\n"
              "Result \"Displacement\" \"Load Case\" 2 Vector OnNodes\n"
              "Values\n"
              "  7  1.00000000e+00  2.00000000e+00  3.00000000e+00\n"
              "End Values \n");
}

// One switch at a time: the data types it brings and the file they go to.
TEST_F(GidFiles, EachSwitchRegistersItsDataTypesAndFile) {
    struct Case {
        const char* name;
        // A pointer to member lets a row name the switch it sets, so one loop body serves every
        // row.
        int Switches::*field;
        int value;
        std::vector<int> types;
        std::string file;  // relative to the prefix; "" when no type is wanted
        bool emptied;      // the file exists (empty or headed) after construction
    };
    // The last two rows show that a switch counts as on for particular values, not for any
    // non-zero one: disp 2 and geom -1 bring no data type.
    const std::vector<Case> cases = {
        {"STRESS", &Switches::stress, 1, {7}, "out.post.res", true},
        {"SUPPORT_FORCE", &Switches::support_force, 1, {3}, "out.post.res", true},
        {"NODAL_DIRECTOR_REF", &Switches::nodal_director_ref, 1, {4}, "out.post.res", true},
        {"NODAL_DIRECTOR_ACT", &Switches::nodal_director_act, 1, {5}, "out.post.res", true},
        {"OPT_DESIGN", &Switches::opt_design, 1, {15}, "out.post.res", true},
        {"DESIGN_VARIABLE", &Switches::design_variable, 1, {10}, "out.post.res", true},
        {"VARIABLE_BOUND", &Switches::variable_bound, 1, {14}, "out_opt_varbound.post.msh", true},
        {"DOMAIN_DECOMP", &Switches::domain_decomp, 1, {16}, "out_mpp_domain_decomp.post.msh", true},
        {"TEMPERATURE", &Switches::temperature, 1, {6}, "out.post.res", true},
        {"DISP = 2 is off", &Switches::disp, 2, {}, "", false},
        {"GEOM = -1 is off", &Switches::geom, -1, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the row before would satisfy the exists check below. The closing quote stands
        // before the asterisk, since the shell does not expand it inside quotes.
        std::system(("rm -f '" + dir + "'/*").c_str());
        // Fresh switches for each row, so that a type found below can only come from the one
        // switch set here.
        Switches s;
        s.*(c.field) = c.value;
        auto gid = make_Gid(s, prefix);
        EXPECT_EQ(wanted_Types(*gid), c.types);
        for (int t : c.types) EXPECT_EQ(gid->get_File_Of_Data_Type(t), path(c.file));
        // The rows with a switch that is off name no file, so there is nothing to look for.
        if (!c.file.empty()) {
            EXPECT_EQ(exists(c.file), c.emptied);
        }
    }
}

// The temperature field is started like every other result: the file is
// emptied and headed, so a second run in one folder leaves one run's blocks.
// Its file is "out.post.res" whatever the stem; the result file of another
// stem gets nothing from it.
TEST_F(GidFiles, TemperatureStartsOutPostResWhateverTheStem) {
    struct Case {
        const char* name;
        std::string stem;
        int disp;
        std::string out_post_res;  // after construction
        bool stem_file;            // <stem>.post.res exists
    };
    const std::vector<Case> cases = {
        {"stem out, TEMPERATURE alone", "out", 0, HEADER, false},
        {"stem out, with DISP: one header", "out", 1, HEADER, false},
        {"stem job, TEMPERATURE alone", "job", 0, HEADER, false},
        {"stem job, with DISP: each file headed", "job", 1, HEADER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -f '" + dir + "'/*").c_str());
        // Each row starts from a leftover file, even with the stem job, to show that out.post.res
        // is emptied under either stem.
        write("out.post.res", "blocks of an earlier run\n");
        Switches s;
        s.stem = c.stem;
        s.temperature = 1;
        s.disp = c.disp;
        auto gid = make_Gid(s, prefix);
        EXPECT_EQ(gid->get_File_Of_Data_Type(6), path("out.post.res"));
        EXPECT_EQ(read("out.post.res"), c.out_post_res);
        // With the stem out, the stem's own result file is out.post.res itself, so it exists
        // although stem_file is false in those rows. With the stem job, only the row with disp
        // expects job.post.res.
        EXPECT_EQ(exists(c.stem + ".post.res"), c.stem_file || c.stem == "out");
        if (c.stem_file) {
            EXPECT_EQ(read(c.stem + ".post.res"), HEADER);
        }
    }
}

TEST_F(GidFiles, TemperatureWithAppendKeepsOutPostRes) {
    write("out.post.res", "kept\n");
    Switches s;
    s.temperature = 1;
    s.append = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_EQ(read("out.post.res"), "kept\n");
    // A single number instead of a vector gives a "Scalar" block with one value per node: 20.0
    // becomes 2.00000000e+01. The result name contains a comma and blanks and must come out
    // unchanged within its quotes.
    gid->write_Node_Output(0, 3, 20.0, 6, "Temperature Field, Layer 1", "Load Case");
    gid->write_Output_Files();
    EXPECT_EQ(read("out.post.res"),
              "kept\n"
              "Result \"Temperature Field, Layer 1\" \"Load Case\" 0 Scalar OnNodes\n"
              "Values\n"
              "  3  2.00000000e+01\n"
              "End Values \n");
}

TEST_F(GidFiles, SpreadFilesGiveSideFilesThatIncludesDatLists) {
    Switches s;
    s.pure_grad = 1;
    s.spread_files = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_EQ(read("out_opt_pure_grad.txt"), HEADER);
    EXPECT_EQ(read("includes.dat"), "#\ninclude  \"" + path("out_opt_pure_grad.txt") + "\" \n#\n");
    // The link has two steps: the result file includes only includes.dat, and that file names the
    // side file. The side file carries a header of its own.
    EXPECT_EQ(read("out.post.res"), HEADER + "include \"includes.dat\"\n");
    EXPECT_EQ(wanted_Types(*gid), (std::vector<int>{8}));
    EXPECT_EQ(gid->get_File_Of_Data_Type(8), path("out_opt_pure_grad.txt"));
}

TEST_F(GidFiles, SideFilesFollowTheFixedOrderInIncludesDat) {
    Switches s;
    s.spread_files = 1;
    // The switches are set in another order than the one expected below, and the expected order is
    // not that of the type numbers either: the entries run smooth_grad (9), design_update (13),
    // filter_function (11).
    s.filter_function = 1;
    s.design_update = 1;
    s.smooth_grad = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_EQ(read("includes.dat"), "#\n"
                                    "include  \"" + path("out_opt_smooth_grad.txt") + "\" \n#\n"
                                    "include  \"" + path("out_opt_desvar_update.txt") + "\" \n#\n"
                                    "include  \"" + path("out_opt_filtfunc.txt") + "\" \n#\n");
    EXPECT_EQ(wanted_Types(*gid), (std::vector<int>{9, 11, 13}));
}

// Without SPREAD_FILES the optimization data goes into the result file itself:
// it is headed once, keeps its include line, and is never listed in
// includes.dat (a file must not include itself).
TEST_F(GidFiles, WithoutSpreadFilesTheResultFileNeverIncludesItself) {
    Switches s;
    s.pure_grad = 1;
    s.design_variable = 1;
    auto gid = make_Gid(s, prefix);
    EXPECT_EQ(read("out.post.res"), HEADER + "include \"includes.dat\"\n");
    // The file is written even with nothing to list, as a lone opening mark, so the include line
    // in the result file has a target.
    EXPECT_EQ(read("includes.dat"), "#\n");
    EXPECT_EQ(gid->get_File_Of_Data_Type(8), path("out.post.res"));
    EXPECT_EQ(gid->get_File_Of_Data_Type(10), path("out.post.res"));
    EXPECT_FALSE(exists("out_opt_pure_grad.txt"));
}

TEST_F(GidFiles, AppendWithoutSpreadFilesOnlyAddsTheIncludeLine) {
    // The earlier content already begins with the header, so the exact comparison below would
    // catch a second one.
    write("out.post.res", HEADER + "earlier\n");
    Switches s;
    s.opt_design = 1;
    s.append = 1;
    auto gid = make_Gid(s, prefix);
    // The include line goes behind the kept content. includes.dat is not kept in the same way: it
    // holds just its opening mark.
    EXPECT_EQ(read("out.post.res"), HEADER + "earlier\ninclude \"includes.dat\"\n");
    EXPECT_EQ(read("includes.dat"), "#\n");
}

TEST_F(GidFiles, MainFileInAMissingFolderEndsTheRunNamingTheFile) {
    Switches s;
    s.geom = 1;
    // This folder is never created. The writer has to report the failed open and not make the
    // folder itself.
    const std::string bad = dir + "/missing/";
    OLVEX_EXPECT_FATAL(make_Gid(s, bad), "File '" + bad + "out.post.msh' could not be opened for writing: No such file or directory.\n.*Exit!");
    // Turned off so that the second failure can only come from the result file and not from the
    // mesh file.
    s.geom = 0;
    s.disp = 1;
    OLVEX_EXPECT_FATAL(make_Gid(s, bad), "out.post.res' could not be opened");
}

// A side file ends the run like a main file: its output must not be lost silently.
TEST_F(GidFiles, SideFileThatCannotBeOpenedEndsTheRunNamingTheFile) {
    mkdir(path("out_opt_desvar.txt").c_str(), 0755);  // a folder where the side file should be
    Switches s;
    s.design_variable = 1;
    s.spread_files = 1;
    OLVEX_EXPECT_FATAL(make_Gid(s, prefix), "Error in OutputGid::OutputGid:\n.*File '" + path("out_opt_desvar.txt") +
                                                "' could not be opened for writing: Is a directory.\n.*Exit!");
}

TEST_F(GidFiles, MainFileThatCannotBeAppendedAtFlushEndsTheRun) {
    Switches s;
    s.geom = 1;
    auto gid = make_Gid(s, prefix);
    // The file has to open normally during construction, so it is swapped for a folder only now.
    // The unlink must come first, because mkdir fails while the name is taken.
    unlink(path("out.post.msh").c_str());
    mkdir(path("out.post.msh").c_str(), 0755);
    // Gives the flush something to write into the mesh file.
    gid->write_Node_Geometry(1, {0.0, 0.0, 0.0}, 0, 0);
    OLVEX_EXPECT_FATAL(gid->write_Output_Files(), "Error in OutputGid::write_Output_Files:");
}

}  // namespace
