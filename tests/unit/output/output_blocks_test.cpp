// The PC-OUT blocks: their grammar, and the action that builds the writers.

#include "unit/output/WriterTestSupport.h"

#include "control/GlobalObjectManager.h"
#include "input/olvex/InputOlvex_Output.h"
#include "support/GidResults.h"
#include "support/LogCapture.h"

#include <cmath>

namespace {

class OutputBlocks : public writers_test::ScratchDir {
protected:
    // Output_Map is static and outlives a test, so each test starts it empty; an ID left in it
    // would be refused as a duplicate.
    void SetUp() override {
        writers_test::ScratchDir::SetUp();
        registry = new GlobalObjectManager();
        InputOlvex::Output_Map.clear();
    }
    void TearDown() override {
        // The writers live only in the reader's map (the registry holds none
        // of them), so they are deleted here and not by the registry.
        for (auto& entry : InputOlvex::Output_Map) delete entry.second;
        InputOlvex::Output_Map.clear();
        // The readers were built with a pointer to the registry, so they go before it.
        for (InputOlvex* r : readers) delete r;
        delete registry;
        writers_test::ScratchDir::TearDown();
    }

    // A reader on the text whose output section has been read, with the
    // scratch folder as path prefix and "out" as output name.
    InputOlvex& read_Input(const std::string& text, const std::string& name = "model.dat") {
        // The text is put on disk first because the reader is given only a path. A test that reads
        // twice can pass a second name to keep the two inputs apart.
        write(name, text);
        readers.push_back(new InputOlvex(registry, path(name)));
        readers.back()->read_Output_Blocks("out", prefix);
        // The reference stays good when a later call adds another reader, because the vector holds
        // pointers and only those move when it grows.
        return *readers.back();
    }
    std::string file_Text(const std::string& name) const { return ScratchDir::read(name); }
    // Copies each accepted range, from first up to but not including last, so that tests can
    // compare exactly which characters the grammar took, blanks and line ends included.
    static std::vector<std::string> parsed(const InputOlvex& r) {
        std::vector<std::string> out;
        for (const TextRange& range : r.get_Parsed_Blocks()) out.push_back(std::string(range.first, range.last));
        return out;
    }
    static OutputGid* writer(int id) {
        // Uses find and not the index operator, which would insert a null entry for an unknown ID
        // and upset the checks on the map's size. The result is null both for a missing ID and for
        // a writer of another type.
        auto it = InputOlvex::Output_Map.find(id);
        return it == InputOlvex::Output_Map.end() ? nullptr : dynamic_cast<OutputGid*>(it->second);
    }

    GlobalObjectManager* registry = nullptr;
    std::vector<InputOlvex*> readers;
};

using Texts = std::vector<std::string>;

TEST_F(OutputBlocks, GeomBlockBuildsAGidWriterThatEmptiesTheMeshFileAtReadTime) {
    // With old content in place, an emptied file can be told from one that was never touched.
    write("out.post.msh", "old mesh\n");
    InputOlvex& r = read_Input("PC-OUT 1 : GID\n  GEOM = 1\n");
    EXPECT_EQ(parsed(r), Texts{"PC-OUT 1 : GID\n  GEOM = 1\n"});
    OutputGid* gid = writer(1);
    ASSERT_NE(gid, nullptr);
    EXPECT_EQ(gid->get_GEOM(), 1);
    EXPECT_EQ(gid->get_PREC(), 8);
    EXPECT_EQ(gid->get_FPN(), 0);
    EXPECT_EQ(gid->get_Value_Offset(), 0.0);
    EXPECT_EQ(gid->get_DISP() + gid->get_STRESS() + gid->get_APPEND() + gid->get_SPREAD_FILES(), 0);
    EXPECT_EQ(gid->get_Stem(), "out");
    EXPECT_EQ(gid->get_Path_Prefix(), prefix);
    EXPECT_EQ(file_Text("out.post.msh"), "");
    EXPECT_FALSE(exists("out.post.res"));
    EXPECT_EQ(writers_test::wanted_Types(*gid), (std::vector<int>{0, 1}));
    EXPECT_EQ(registry->get_OutputBasis_Of_Id(1, false), nullptr);  // writers live in the reader's map only
}

TEST_F(OutputBlocks, DispBlockStartsTheResultFileWithItsHeader) {
    read_Input("PC-OUT 2 : GID\n  DISP = 1\n");
    ASSERT_NE(writer(2), nullptr);
    // No result has been written yet, so the header comes from building the writer and not from
    // the first output.
    EXPECT_EQ(file_Text("out.post.res"), "GiD Post Results File 1.0\n");
}

TEST_F(OutputBlocks, BlanksMayBeLeftOutAndFieldsShareALine) {
    // The signs are part of the number: +1 is stored as 1 and -1 stays -1 in the field.
    InputOlvex& r = read_Input("PC-OUT1:GID GEOM=1 DISP=+1 STRESS = -1\n");
    EXPECT_EQ(parsed(r), Texts{"PC-OUT1:GID GEOM=1 DISP=+1 STRESS = -1\n"});
    OutputGid* gid = writer(1);
    ASSERT_NE(gid, nullptr);
    EXPECT_EQ(gid->get_GEOM(), 1);
    EXPECT_EQ(gid->get_DISP(), 1);
    EXPECT_EQ(gid->get_STRESS(), -1);
    EXPECT_FALSE(gid->output_Necessary(7));  // -1 is off
}

TEST_F(OutputBlocks, EverySwitchKeywordReachesItsWriterField) {
    // Each field gets its own position in the text as value, 1 to 19, and the array below lists
    // the getters in the same order. Two fields that were mixed up would therefore both show:
    // TEMPERATURE, for example, must come back as 7 at index 6.
    read_Input("PC-OUT 7 : GID\n"
         " GEOM = 1 DOMAIN_DECOMP = 2 DISP = 3 PREC = 4 FPN = 5 STRESS = 6 TEMPERATURE = 7\n"
         " PURE_GRAD = 8 SMOOTH_GRAD = 9 DESIGN_UPDATE = 10 DESIGN_VARIABLE = 11\n"
         " FILTER_FUNCTION = 12 VARIABLE_BOUND = 13 OPT_DESIGN = 14 SPREAD_FILES = 15\n"
         " SUPPORT_FORCE = 16 NODAL_DIRECTOR_REF = 17 NODAL_DIRECTOR_ACT = 18 APPEND = 19\n");
    OutputGid* g = writer(7);
    ASSERT_NE(g, nullptr);
    const int got[] = {g->get_GEOM(),           g->get_DOMAIN_DECOMP(),   g->get_DISP(),
                       g->get_PREC(),           g->get_FPN(),             g->get_STRESS(),
                       g->get_TEMPERATURE(),    g->get_PURE_GRAD(),       g->get_SMOOTH_GRAD(),
                       g->get_DESIGN_UPDATE(),  g->get_DESIGN_VARIABLE(), g->get_FILTER_FUNCTION(),
                       g->get_VARIABLE_BOUND(), g->get_OPT_DESIGN(),      g->get_SPREAD_FILES(),
                       g->get_SUPPORT_FORCE(),  g->get_NODAL_DIRECTOR_REF(), g->get_NODAL_DIRECTOR_ACT(),
                       g->get_APPEND()};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(got[i], i + 1) << "switch " << i;
}

TEST_F(OutputBlocks, ValueOffsetFollowsFpnAndPrec) {
    // PREC = 4 with FPN = 1 gives 10^-(4 + 2) = 1e-6. The second block has the same PREC but FPN =
    // 2, which turns the offset off.
    read_Input("PC-OUT 3 : GID\n FPN = 1 PREC = 4\n\nPC-OUT 4 : GID\n FPN = 2 PREC = 4\n");
    ASSERT_NE(writer(3), nullptr);
    ASSERT_NE(writer(4), nullptr);
    EXPECT_NEAR(writer(3)->get_Value_Offset(), std::pow(10.0, -6), 1e-20);
    EXPECT_EQ(writer(4)->get_Value_Offset(), 0.0);
}

TEST_F(OutputBlocks, ConsecutiveBlocksAreOneParsedRangeAndTablesAreResetBetweenThem) {
    // The blank lines before, between and after the blocks all belong to the one range, so the
    // parsed text must equal the whole input.
    const std::string text = "\n\nPC-OUT 1 : GID\n DISP = 1\n\n\nPC-OUT 2 : GID GEOM = 1\n\n";
    InputOlvex& r = read_Input(text);
    EXPECT_EQ(parsed(r), Texts{text});
    ASSERT_NE(writer(1), nullptr);
    ASSERT_NE(writer(2), nullptr);
    EXPECT_EQ(writer(1)->get_GEOM(), 0);
    EXPECT_EQ(writer(2)->get_DISP(), 0);  // not carried over from the first block
    EXPECT_EQ(writer(2)->get_GEOM(), 1);
}

TEST_F(OutputBlocks, BlockEndsBeforeTheFirstTextThatStartsNoField) {
    // Keywords are case sensitive. The block stops at "Disp", so the correct DISP = 1 behind it on
    // the same line is never reached and the field stays 0. The blank after PREC = 1 still counts
    // as parsed.
    InputOlvex& r = read_Input("PC-OUT 1 : GID\n GEOM = 1\n PREC = 1 Disp = 1 DISP = 1\n Geom = 1\nPC-SOLVER 1 : X\n");
    EXPECT_EQ(parsed(r), Texts{"PC-OUT 1 : GID\n GEOM = 1\n PREC = 1 "});
    ASSERT_NE(writer(1), nullptr);
    EXPECT_EQ(writer(1)->get_PREC(), 1);
    EXPECT_EQ(writer(1)->get_DISP(), 0);
}

TEST_F(OutputBlocks, HeadersThatFailAreNotAccepted) {
    const char* texts[] = {
        "PC-OUT 2 : NASTRAN\nPC-SOLVER 1 : SANDIA_LDL\n",  // no switch field
        "PC-OUT 2 : NASTRAN PC-SOLVER\n",                    // a block keyword is no field
        "PC-OUT\n 2 : GID GEOM = 1\n",                       // line end inside the header
        "PC-OUT 2 : GIDX GEOM = 1\n",                        // a longer word than the type
        "PC-OUT 2 : VTK GEOM = 1\n",                         // an unknown type
    };
    int n = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Each text gets its own file, m0.dat to m4.dat. Nothing clears the map between the
        // rounds, so it stays empty only if every earlier header was refused too.
        InputOlvex& r = read_Input(text, "m" + std::to_string(n++) + ".dat");
        EXPECT_TRUE(r.get_Parsed_Blocks().empty());
        EXPECT_TRUE(InputOlvex::Output_Map.empty());
    }
}

// A header that matched through its ID before failing leaves "ID" counted:
// the next block of the same section then takes the ID 0.
TEST_F(OutputBlocks, HeaderSplitAfterTheIdIsRefusedAndLeavesItsIdCounted) {
    InputOlvex& r = read_Input("PC-OUT 4\n : GID\nPC-OUT 5 : GID\n GEOM = 1\n");
    EXPECT_EQ(parsed(r), Texts{"PC-OUT 5 : GID\n GEOM = 1\n"});
    // One entry under the key 0 means that neither the 4 of the refused header nor the 5 of the
    // accepted one became the ID.
    EXPECT_EQ(InputOlvex::Output_Map.size(), 1u);
    EXPECT_NE(writer(0), nullptr);
}

TEST_F(OutputBlocks, UnparsedRestOfABlockIsReportedByTheCompletenessCheck) {
    // Reading the section does not fail on the stray x; it only leaves it unparsed. The later
    // check is what ends the run.
    InputOlvex& r = read_Input("PC-OUT 1 : GID\n PREC = 1 x\n");
    OLVEX_EXPECT_FATAL(r.check_For_Complete_Parse(), "The following input block has not been successfully parsed:");
}

TEST_F(OutputBlocks, RepeatedSwitchesAreCollectedAndEndTheRun) {
    OLVEX_EXPECT_FATAL(read_Input("PC-OUT 1 : GID\n GEOM = 1\n GEOM = 0\n"),
                       "Error in InputOlvex::set_Output:.*Optional variable 'GEOM' has been defined multiple "
                       "times!.*Exit!");
    // All repeated fields are reported before the run ends. The pattern expects DISP before STRESS
    // although the text repeats STRESS first, so the messages do not follow the order of the
    // input. The wording for PREC also lacks "has been".
    OLVEX_EXPECT_FATAL(read_Input("PC-OUT 1 : GID\n STRESS = 1 DISP = 1 STRESS = 1 DISP = 0 PREC = 3 PREC = 4\n"),
                       "Error in InputOlvex::set_Output:.*"
                       "Optional variable 'DISP' has been defined multiple times!.*"
                       "Optional variable 'STRESS' has been defined multiple times!.*"
                       "Optional variable 'PREC' defined multiple times!.*Exit!");
}

TEST_F(OutputBlocks, DuplicateIdEndsTheRunAndKeepsTheFirstWritersFiles) {
    OLVEX_EXPECT_FATAL(
        {
            read_Input("PC-OUT 1 : GID\n DISP = 1\n");
            InputOlvex::Output_Map[1]->write_Node_Output(1, 1, 2.5, 2, "Pressure", "Load Case");
            InputOlvex::Output_Map[1]->write_Output_Files();
            read_Input("PC-OUT 1 : GID\n DISP = 1\n", "second.dat");
        },
        "InputOlvex::set_Output, Output object with id 1 already exists!.*Exit!");
    // The second block was refused before it could empty the first one's result file.
    const olvex_test::GidResults res = olvex_test::GidResults::parse(file_Text("out.post.res"));
    EXPECT_TRUE(res.has("Pressure"));
}

TEST_F(OutputBlocks, ActionWithoutATypeEndsTheRun) {
    KeywordTables tables;
    // The names are references to the members of tables, so what is set through them is what the
    // action sees through its pointer.
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    std::string name = "out", pre = prefix;
    ints["ID"].count = 1;
    ints["ID"].value = 9;
    ints["GEOM"].count = 1;
    ints["GEOM"].value = 1;
    // The action keeps only pointers to the two strings and the tables, which therefore have to
    // live as long as it is used.
    InputOlvex::set_Output action{&name, &pre, &tables};
    // ID and GEOM are counted but TYPE is not, a state that the grammar does not let through. Once
    // the type is added, the same action builds writer 9.
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr), "InputOlvex::set_Output, I should not be here!.*Exit!");
    strings["TYPE"].count = 1;
    strings["TYPE"].value = "GID";
    action(nullptr, nullptr);
    ASSERT_NE(writer(9), nullptr);
    EXPECT_EQ(ints.count("ID") + ints.count("GEOM") + strings.count("TYPE"), 0);  // tables reset
    // Since old values remain after a reset, the count and not the value tells whether a block
    // gave a field.
    EXPECT_EQ(ints.value("GEOM"), 1);  // values stay
}

// The echo that a writer leaves in a restart file reads back as a writer
// that appends to the files and writes no mesh.
TEST_F(OutputBlocks, EchoReadsBackAsAnAppendingWriterWithoutMesh) {
    read_Input("PC-OUT 3 : GID\n GEOM = 1 DISP = 1 STRESS = 1 PREC = 5 SUPPORT_FORCE = 1 NODAL_DIRECTOR_ACT = 1\n");
    ASSERT_NE(writer(3), nullptr);
    std::string echo;
    writer(3)->print_Output_Block(echo);
    // The echo carries ID 3 again. With the first entry still in the map, the second read would
    // end the run as a duplicate.
    InputOlvex::Output_Map.clear();
    // A result file with content behind its header shows the effect of APPEND = 1: it must come
    // through the second read unchanged, with no header added and nothing emptied.
    write("out.post.res", "GiD Post Results File 1.0\nearlier results\n");

    InputOlvex& r = read_Input(echo, "restart.dat");
    r.check_For_Complete_Parse();  // returns: the whole echo was accepted
    OutputGid* back = writer(3);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_GEOM(), 0);
    EXPECT_EQ(back->get_APPEND(), 1);
    EXPECT_EQ(back->get_DISP(), 1);
    EXPECT_EQ(back->get_STRESS(), 1);
    EXPECT_EQ(back->get_PREC(), 5);
    EXPECT_EQ(back->get_SUPPORT_FORCE(), 1);
    EXPECT_EQ(back->get_NODAL_DIRECTOR_ACT(), 1);
    EXPECT_EQ(file_Text("out.post.res"), "GiD Post Results File 1.0\nearlier results\n");
}

}  // namespace
