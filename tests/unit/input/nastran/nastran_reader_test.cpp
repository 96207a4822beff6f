// The reader base: loading, mesh blocks and remaining ranges, the
// completeness check, and the include block.

#include "unit/input/ReaderFixture.h"
#include "fem_kernel/node/Node.h"
#include "support/LogCapture.h"

using Texts = std::vector<std::string>;

// Without a mesh block keyword, the whole text goes to the other readers as a single range rather
// than as one range per PC or EL-PART block.
TEST_F(ReaderTest, FileWithoutMeshBlocksHasOneRemainingRange) {
    InputOlvex* r = reader_On("PC-SOLVER 1\n  ! note\n\nEL-PART 1 NAME=x\n");
    // Only the comment text is cut: the two blanks before it and its line end stay, so the buffer
    // keeps the file's line count.
    EXPECT_EQ(std::string(r->get_Buffer()), "PC-SOLVER 1\n  \n\nEL-PART 1 NAME=x\n");
    EXPECT_TRUE(r->get_Mesh_Blocks().empty());
    EXPECT_EQ(texts_Of(r->get_Remaining_Ranges()), Texts{std::string(r->get_Buffer())});
}

TEST_F(ReaderTest, MeshBlocksAndRemainingRanges) {
    // Node block first, element block last: remaining text only between.
    InputOlvex* a = reader_On(
        "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  DOF = DISP_X  junk\n\nPC-SOLVER 1\nEL-TOP 1\n  NEL 1 1 1 1\n");
    // The scan that finds blocks is coarser than the node grammar: the DOF line with "junk" and
    // the blank line after it both stay inside the node block.
    EXPECT_EQ(texts_Of(a->get_Mesh_Blocks()),
              (Texts{"ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  DOF = DISP_X  junk\n\n", "EL-TOP 1\n  NEL 1 1 1 1\n"}));
    // Nothing precedes the first block or follows the last one, and no empty range is listed for
    // either place.
    EXPECT_EQ(texts_Of(a->get_Remaining_Ranges()), Texts{"PC-SOLVER 1\n"});

    // Alternating blocks: the remaining ranges lie outside every mesh block,
    // in text order; node blocks come first in the mesh-block list.
    InputOlvex* b = reader_On(
        "A\nEL-TOP 2\n NEL 5 1 1 1 2\nB\nND-F_HALO\n NODE 2 X1Y2Z3\nC\nEL-TOP 3\n NEL 6 1 1\nND-H_HALO\nD\n",
        "b.dat");
    // The text has the order EL-TOP 2, ND-F_HALO, EL-TOP 3, ND-H_HALO, but the list is grouped by
    // kind and keeps text order within each kind. ND-H_HALO has no records and still counts as a
    // block.
    EXPECT_EQ(texts_Of(b->get_Mesh_Blocks()), (Texts{"ND-F_HALO\n NODE 2 X1Y2Z3\n", "ND-H_HALO\n",
                                                      "EL-TOP 2\n NEL 5 1 1 1 2\n", "EL-TOP 3\n NEL 6 1 1\n"}));
    EXPECT_EQ(texts_Of(b->get_Remaining_Ranges()), (Texts{"A\n", "B\n", "C\n", "D\n"}));
}

TEST_F(ReaderTest, ElementBlockEndsAtBlankLineAndAtContinuationLine) {
    InputOlvex* r = reader_On("EL-TOP 1\n NEL 1 1 1 1 2\n\n NEL 2 1 1 3 4\nEL-TOP 2\n NEL 3 1 1\n 5 6\n");
    // An element block takes the white space after its last record, including the leading blank of
    // the line that ends it. The remaining ranges therefore start at "NEL 2" and "5 6" without
    // their blank. In a node block, by contrast, a blank line does not end the block.
    EXPECT_EQ(texts_Of(r->get_Mesh_Blocks()), (Texts{"EL-TOP 1\n NEL 1 1 1 1 2\n\n ", "EL-TOP 2\n NEL 3 1 1\n "}));
    EXPECT_EQ(texts_Of(r->get_Remaining_Ranges()), (Texts{"NEL 2 1 1 3 4\n", "5 6\n"}));
}

TEST_F(ReaderTest, CompleteParsePassesOverlapsAndTrailingBlankLines) {
    // Blank lines stand before, between and after the blocks, and the element block has a heading
    // but no records; none of this may count as unparsed text.
    InputOlvex* r = reader_On("\n  ND-COOR\n NODE 1 X 0 Y 0 Z 0\n\nEL-TOP 1\n\n\n");
    r->read_Nodes(false);
    r->read_Elements(false);
    // The capture starts after both reads, so it holds only what the completeness check logs.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());
    ASSERT_NE(registry->get_Node_Of_Id(1, false), nullptr);

    // Nothing to parse at all.
    InputOlvex* empty = reader_On("! nothing\n\n", "e.dat");
    // No read call is needed here: once the comment is cut, only line ends are left, and these
    // pass without any parsed block.
    empty->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());
}

TEST_F(ReaderTest, StrayLineBetweenBlocksIsReportedExactly) {
    // XYZ fits neither grammar, so the node block ends before it and the element block starts
    // after it. It is the third line of m.dat, the name the reader gets when none is passed.
    InputOlvex* r = reader_On("ND-COOR\n NODE 1 X 0 Y 0 Z 0\nXYZ 12\nEL-TOP 1\n");
    r->read_Nodes(false);
    r->read_Elements(false);
    OLVEX_EXPECT_FATAL(r->check_For_Complete_Parse(),
                       "Error in InputBasis::check_For_Complete_Parse:\n"
                       ".*The following input block has not been successfully parsed:\n"
                       ".*m.dat line 3:\n"
                       ".*XYZ 12\n\n.*Exit!");
}

TEST_F(ReaderTest, UnparsedTextAtStartAndEndAndWithoutAnyBlock) {
    // The stray text lies before the first parsed block, so the gap from the start of the buffer
    // has to be checked as well.
    InputOlvex* start = reader_On("HELLO\nND-COOR\n");
    start->read_Nodes(false);
    OLVEX_EXPECT_FATAL(start->check_For_Complete_Parse(), "successfully parsed:\n.*HELLO\n\n");

    // With no block parsed at all, the entire buffer is the gap to report.
    InputOlvex* none = reader_On("JUST TEXT\n", "n.dat");
    OLVEX_EXPECT_FATAL(none->check_For_Complete_Parse(), "successfully parsed:\n.*JUST TEXT\n\n");
}

TEST_F(ReaderTest, MissingFileAndSecondRegistryEndTheRun) {
    // Two lines, with no heading above them.
    OLVEX_EXPECT_FATAL_LINES(
        new InputOlvex(registry, dir + "/nofile.dat"),
        (std::vector<std::string>{"ERROR: in InputOlvex::InputOlvex: the input file " + dir + "/nofile.dat",
                                  "could not be opened!"}));
    // A path that exists but names a directory has to fail with the same message as a missing
    // file.
    OLVEX_EXPECT_FATAL(new InputOlvex(registry, dir),
                       "ERROR: in InputOlvex::InputOlvex: the input file .*\n.*could not be opened!");
    // This reader ties the input classes to the fixture's registry, which the next constructor
    // call then contradicts.
    reader_On("\n");
    // The pointer only has to differ from registry. No GlobalObjectManager lives at that address,
    // so nothing may be called through it.
    GlobalObjectManager* other = reinterpret_cast<GlobalObjectManager*>(&dir);
    // The file is written first so that the run ends over the registry and not over a missing
    // file.
    OLVEX_EXPECT_FATAL(new InputOlvex(other, write("x.dat", "\n")),
                       "Error in InputBasis::InputBasis:\n.*More than one instance of GlobalObjectManager");
}

// One registry after another in one process (as a test binary run directly
// does): the readers of each follow it, and its actions fill it.
TEST_F(ReaderTest, ReadersFollowANewRegistryOnceTheOldOneIsGone) {
    reader_On("ND-COOR\n NODE 1 X 0 Y 0 Z 0\n")->read_Nodes(false);
    ASSERT_NE(registry->get_Node_Of_Id(1, false), nullptr);
    delete registry;
    // The fixture's own member is replaced because reader_On and the checks below work with it.
    registry = new GlobalObjectManager();
    InputOlvex* r = reader_On("ND-COOR\n NODE 1 X 1 Y 0 Z 0\n", "second.dat");
    EXPECT_EQ(InputBasis::get_Registry(), registry);
    r->read_Nodes(false);  // node 1 again: no duplicate in the new registry
    ASSERT_NE(registry->get_Node_Of_Id(1, false), nullptr);
    // X is 1 in the second file and 0 in the first, so the value shows which record built the
    // node.
    EXPECT_EQ(registry->get_Node_Of_Id(1, false)->get_X(), 1.0);
}

TEST_F(ReaderTest, IncludeBlockNamesFilesAndIsRecorded) {
    // The first block ends at "noext", which has no extension, so "more.dat" after it is not taken
    // although it looks like a file name. "PC-INCLUDE junk" opens no block, which leaves out
    // "x.dat" too.
    InputOlvex* r = reader_On(
        "PC-SOLVER 1\n"
        "PC-INCLUDE\n"
        "  nodes.dat\n"
        "\tsub/dir/elements.v2.dat  \n"
        "../up.dat\n"
        "noext\n"
        "more.dat\n"
        "PC-INCLUDE junk\n"
        "  x.dat\n"
        "PC-INCLUDE\n"
        "last.dat\n");
    std::vector<std::string> names;
    EXPECT_TRUE(r->check_For_More_Input_Files(names));
    EXPECT_EQ(names, (Texts{"nodes.dat", "sub/dir/elements.v2.dat", "../up.dat", "last.dat"}));
    // The recorded ranges keep the raw text with its blanks and tabs, whereas the names above are
    // trimmed.
    EXPECT_EQ(texts_Of(r->get_Parsed_Blocks()),
              (Texts{"PC-INCLUDE\n  nodes.dat\n\tsub/dir/elements.v2.dat  \n../up.dat\n",
                     "PC-INCLUDE\nlast.dat\n"}));

    InputOlvex* plain = reader_On("PC-SOLVER 1\n", "p.dat");
    // Emptied so that the check below speaks for this call alone.
    names.clear();
    EXPECT_FALSE(plain->check_For_More_Input_Files(names));
    EXPECT_TRUE(names.empty());
}

#include "input/nastran/InputNastran.h"

namespace {
// The Nastran reader kind leaves some sections open; fill them to build one.
class ConcreteNastran : public InputNastran {
public:
    using InputNastran::InputNastran;
    // These empty bodies only make the class concrete; the test needs a reader that can be built,
    // not one that reads these sections.
    void read_Surfaces() override {}
    void read_Contact_Interactions() override {}
    void read_Contact_Pairs() override {}
    void read_Contacts() override {}
    void read_Design_Nodes() override {}
    void read_Opt_Line_Searches() override {}
    void read_Opt_Convergence() override {}
};
}  // namespace

TEST_F(ReaderTest, NastranReaderKindLoadsItsFileButFollowsNoIncludes) {
    // The constructor itself loads the file, so the buffer is filled before any read call.
    ConcreteNastran* r = new ConcreteNastran(registry, write("m.bdf", "GRID,1\n"));
    EXPECT_EQ(std::string(r->get_Buffer()), "GRID,1\n");
    std::vector<std::string> names;
    OLVEX_EXPECT_FATAL(r->check_For_More_Input_Files(names),
                       "Error in InputNastran::check_For_More_Input_Files:\n.*Function is not defined yet");
    // The message names InputNastran even for a derived class, since the base constructor opens
    // the file.
    OLVEX_EXPECT_FATAL_LINES(
        ConcreteNastran(registry, dir + "/none.bdf"),
        (std::vector<std::string>{"ERROR: in InputNastran::InputNastran: the input file " + dir + "/none.bdf",
                                  "could not be opened!"}));
}
