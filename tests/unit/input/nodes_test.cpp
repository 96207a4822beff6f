// Node records: the node grammar in reading mode and InputOlvex::set_Node.

#include "unit/input/ReaderFixture.h"
#include "input/olvex/InputOlvex_Nodes.h"
#include "fem_kernel/bound_con/dirichlet/BcDirichletRbe.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"
#include "Timing.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Gives an empty vector when the node has none under this key, so a missing entry fails the
// comparison instead of dereferencing the end iterator.
std::vector<double> vector_Of(const Node* node, int key) {
    auto it = node->get_Node_Vectors().find(key);
    if (it == node->get_Node_Vectors().end()) return {};
    return std::vector<double>(it->second.begin(), it->second.end());
}

// A missing dof gives {-1: -1.0}, while a dof without results gives an empty map. Comparing with
// an empty map therefore also proves that the dof exists.
std::map<int, double> results_Of(const Node* node, int type) {
    auto it = node->get_Dofs().find(type);
    return it == node->get_Dofs().end() ? std::map<int, double>{{-1, -1.0}} : it->second->get_Results();
}

}  // namespace

TEST_F(ReaderTest, NodeRecordsBuildNodesWithVectorsAndDofs) {
    // The records vary in number format, spacing and optional lines, so one read covers the forms
    // the grammar accepts. Every optional line belongs to the last NODE line above it.
    InputOlvex* r = reader_On(
        "ND-COOR\n"
        "  NODE 1  X 0.5  Y -1.25e1  Z 3\n"
        "  NODE2X1Y2Z3   \n"                       // no blanks needed
        "    THICK 0.02\n"
        "\n"                                       // blank line inside the block
        "  NODE 3  X .5  Y 5.  Z 0\n"
        "    DOF = DISP_X  DISP = 0.1  UPD_REF = 0.2\n"
        "    DOF = DISP_Z  UPD_REF = 0.3 DISP = 0.4\n"
        "      DOF = DIR_DIFF_SHELL8_Y\n"          // a DOF line continues over lines
        "    GEOM_UPD 0.0  0.1 0.2  \n"
        "    INIT_COORD 1 2 3\n"
        "    PROJ_VEC  0  0  1  \n"
        "  NODE 4  X 0  Y 0  Z 0\n"
        "    DOF = DISP_Y  UPD_REF = 7  DISP = 8\n"
        "\n\n");
    r->read_Nodes(false);
    // Started after the reading, so the final check on errors covers the completeness check only.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();

    Node* n1 = registry->get_Node_Of_Id(1, false);
    ASSERT_NE(n1, nullptr);
    EXPECT_DOUBLE_EQ(n1->get_X(), 0.5);
    // -1.25e1 is read with its sign and exponent, giving -12.5.
    EXPECT_DOUBLE_EQ(n1->get_Y(), -12.5);
    EXPECT_DOUBLE_EQ(n1->get_Z(), 3.0);
    // A record with coordinates alone creates no dofs or vectors by default.
    EXPECT_TRUE(n1->get_Dofs().empty());
    EXPECT_TRUE(n1->get_Node_Vectors().empty());

    Node* n2 = registry->get_Node_Of_Id(2, false);
    ASSERT_NE(n2, nullptr);
    // "NODE2X1Y2Z3" splits at the letters into ID 2 and the coordinates 1, 2 and 3.
    EXPECT_DOUBLE_EQ(n2->get_Z(), 3.0);
    // The thickness is kept as a node vector with one entry, not as a field of its own.
    EXPECT_EQ(vector_Of(n2, NODAL_THICKNESS), std::vector<double>{0.02});
    EXPECT_EQ(n2->get_Node_Vectors().size(), 1u);
    EXPECT_TRUE(n2->get_Dofs().empty());

    Node* n3 = registry->get_Node_Of_Id(3, false);
    ASSERT_NE(n3, nullptr);
    // ".5" and "5." are complete numbers: digits may be missing on either side of the point.
    EXPECT_DOUBLE_EQ(n3->get_X(), 0.5);
    EXPECT_DOUBLE_EQ(n3->get_Y(), 5.0);
    // Two dofs come from their own DOF lines and the third from the indented line that follows the
    // DISP_Z one.
    EXPECT_EQ(n3->get_Dofs().size(), 3u);
    EXPECT_EQ(results_Of(n3, DISP_X), (std::map<int, double>{{UPD_REF, 0.2}, {DISP, 0.1}}));
    EXPECT_EQ(results_Of(n3, DISP_Z), (std::map<int, double>{{UPD_REF, 0.3}, {DISP, 0.4}}));
    // The empty map means that this dof was created without results; had it been lost, the helper
    // would give {-1: -1.0}.
    EXPECT_EQ(results_Of(n3, DIR_DIFF_SHELL8_Y), (std::map<int, double>{}));
    EXPECT_EQ(vector_Of(n3, GEOM_UPD), (std::vector<double>{0.0, 0.1, 0.2}));
    EXPECT_EQ(vector_Of(n3, INIT_COORD), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(vector_Of(n3, PROJ_VEC), (std::vector<double>{0, 0, 1}));

    // The order of DISP and UPD_REF does not matter, and a record's tables
    // start afresh: node 4 has none of node 3's vectors.
    Node* n4 = registry->get_Node_Of_Id(4, false);
    ASSERT_NE(n4, nullptr);
    EXPECT_EQ(n4->get_Dofs().size(), 1u);
    EXPECT_EQ(results_Of(n4, DISP_Y), (std::map<int, double>{{UPD_REF, 7}, {DISP, 8}}));
    EXPECT_TRUE(n4->get_Node_Vectors().empty());
    EXPECT_TRUE(log.messages("error").empty());
}

TEST_F(ReaderTest, NodeRestartTextReadsBack) {
    // A node block as the nodes write it into a restart file.
    InputOlvex* r = reader_On(
        "!===================================================================\n"
        "\n"
        "!===================================================================\n"
        "ND-COOR \n"
        "  NODE  7   X  1.5   Y  -2   Z  1e-05\n"
        "    GEOM_UPD  0.1  0.2  0.3  \n"
        "    PROJ_VEC  0  0  1  \n"
        "    DOF = DISP_X  UPD_REF = 0.25  DISP = 1.5\n"
        "    DOF = DISP_Y\n"
        "!===================================================================\n"
        "\n"
        "!===================================================================\n");
    r->read_Nodes(false);
    r->check_For_Complete_Parse();
    Node* n = registry->get_Node_Of_Id(7, false);
    ASSERT_NE(n, nullptr);
    EXPECT_DOUBLE_EQ(n->get_Z(), 1e-5);
    EXPECT_EQ(vector_Of(n, GEOM_UPD), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(vector_Of(n, PROJ_VEC), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(results_Of(n, DISP_X), (std::map<int, double>{{UPD_REF, 0.25}, {DISP, 1.5}}));
    // A dof written without values must come back as an existing dof with no results, not with
    // zeros.
    EXPECT_EQ(results_Of(n, DISP_Y), (std::map<int, double>{}));
}

// A rigid body's master node carries rotations; its restart block reads
// back, and the rotations come back when the rigid body gives them again.
TEST_F(ReaderTest, RigidBodyMasterRotationsReadBackFromItsRestartBlock) {
    const std::vector<int> translations = {DISP_X, DISP_Y, DISP_Z};
    const int rotations[3] = {ROT_X, ROT_Y, ROT_Z};
    // The values include a zero, negative numbers and one that needs an exponent. They are
    // compared exactly at the end, so the restart text has to preserve each of them.
    const double written[3][2] = {{0.5, 0.125}, {-0.25, 0.0}, {1e-7, -3.5}};  // UPD_REF, DISP
    std::string restart_name;
    {
        // These nodes are built directly and not through the registry, so ID 9 is still free there
        // when the restart text is read.
        Node master(9, 1.0, 0.0, 0.0);
        Node dependent(10, 2.0, 0.0, 0.0);
        dependent.add_Dofs(translations);
        BcDirichletRbe body(translations, {&dependent}, &master);
        // The body gives the master its rotational dofs here, so their results can be set only
        // afterwards.
        body.activate_Yourself();
        for (int k = 0; k < 3; ++k) {
            master.get_Dof(rotations[k])->set_Own_Result(UPD_REF, written[k][0]);
            master.get_Dof(rotations[k])->set_Own_Result(DISP, written[k][1]);
        }
        // The dump state is static and shared by all nodes. It is reset before writing so that
        // nothing from earlier use gets in, and again after closing so that nothing is left for
        // later tests.
        Node::reset_Restart_Dump();
        master.write_Restart_Data();
        RestartFile file;
        file.open_New(1, dir + "/rigid");
        master.dump_Restart_Data(file);
        // Closed before the text is read back, so that all of it has reached the file.
        file.close();
        Node::reset_Restart_Dump();
        // The name is copied out because the RestartFile object ends with this scope.
        restart_name = file.get_File_Name();
    }
    std::ifstream in(restart_name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a rotation in the written text, the comparison at the end would have nothing to read
    // back, so the test stops here and prints the text.
    ASSERT_NE(text.find("    DOF = ROT_X"), std::string::npos) << text;

    InputOlvex* r = reader_On(text, "restart.dat");
    r->read_Nodes(false);
    r->check_For_Complete_Parse();
    Node* master = registry->get_Node_Of_Id(9, true);
    // Until the rigid body gives the node its rotations, they are only kept.
    EXPECT_EQ(master->find_Dof(ROT_X), nullptr);
    // The second body is built like the first, but around the master that came from the restart
    // text, so the kept rotations have a dof to return to.
    Node dependent(10, 2.0, 0.0, 0.0);
    dependent.add_Dofs(translations);
    BcDirichletRbe body(translations, {&dependent}, master);
    body.activate_Yourself();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(results_Of(master, rotations[k]),
                  (std::map<int, double>{{UPD_REF, written[k][0]}, {DISP, written[k][1]}}))
            << Dof::type_Name(rotations[k]);
}

TEST_F(ReaderTest, BadNodeLineEndsTheRunNamingTheLineAndWhatItLacks) {
    // Lower-case coordinate letter: the nodes before it are built, and the
    // reading ends at the line, naming it and the coordinate it lacks (left
    // unread, it would end the block and leave the later nodes undefined).
    InputOlvex* r = reader_On(
        "ND-COOR\n"
        "  NODE 1 X 0 Y 0 Z 0\n"
        "  NODE 2 X 0 y 0 Z 0\n"
        "  NODE 3 X 0 Y 0 Z 0\n",
        "m.dat");
    OLVEX_EXPECT_FATAL(r->read_Nodes(false),
                       "Error in InputOlvex::set_Node:\n.*The line NODE 2 \\(.*m.dat line 3\\) lacks its Y coordinate: a "
                       "node line reads NODE n X x Y y Z z, on one line. Exit!");
}

TEST_F(ReaderTest, TextAfterBlockKeywordAndEmptyGeomUpdAreReported) {
    // The "5" after the keyword stops the reading before the first record. The keyword itself
    // counts as parsed, so the reported text starts at "5" and runs to the end of the file.
    InputOlvex* a = reader_On("ND-COOR 5\n  NODE 1 X 0 Y 0 Z 0\n");
    a->read_Nodes(false);
    EXPECT_EQ(registry->get_Node_Of_Id(1, false), nullptr);
    OLVEX_EXPECT_FATAL(a->check_For_Complete_Parse(), "successfully parsed:\n.*5\n  NODE 1 X 0 Y 0 Z 0\n\n");

    // Passes the pre-scan, ends the block in reading mode.
    InputOlvex* b = reader_On("ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n  GEOM_UPD\n  NODE 2 X 0 Y 0 Z 0\n", "b.dat");
    // The scan for blocks accepts GEOM_UPD without numbers, so the whole buffer is one mesh block.
    // Only the stricter grammar in read_Nodes stops there.
    EXPECT_EQ(texts_Of(b->get_Mesh_Blocks()), std::vector<std::string>{std::string(b->get_Buffer())});
    b->read_Nodes(false);
    EXPECT_NE(registry->get_Node_Of_Id(1, false), nullptr);
    EXPECT_EQ(registry->get_Node_Of_Id(2, false), nullptr);
    // Node 1 was complete and stays built, while the report covers everything from GEOM_UPD on,
    // including the valid NODE 2 line.
    OLVEX_EXPECT_FATAL(b->check_For_Complete_Parse(), "successfully parsed:\n.*GEOM_UPD\n  NODE 2 X 0 Y 0 Z 0\n\n");
}

TEST_F(ReaderTest, NodeRecordErrorsAreCollectedAndReported) {
    struct ErrorCase {
        const char* record;
        const char* expected;  // regex on the error lines
    };
    // Each record holds two errors and both must appear before the run ends. The messages follow
    // the order of the checks, not of the text: in the first case the thickness is reported before
    // the dof, though the DOF lines come first.
    const ErrorCase cases[] = {
        {"  NODE 12 X 0 Y 0 Z 0\n    DOF = DISP_Z\n    DOF = DISP_Z\n  THICK 1\n  THICK 2\n",
         "Error in InputOlvex::set_Node:\n.*Multiple thicknesses at node 12 not valid!\n"
         ".*Multiple definition of DISP_Z at node 12!\n.*Exit!"},
        {"  NODE 12 X 0 Y 0 Z 0\n    DOF = DISP_X DISP = 1 DISP = 2 UPD_REF = 1 UPD_REF = 2\n",
         "Error in InputOlvex::set_Node:\n.*Parameter 'DISP'  of dof 'DISP_X' of node 12 not valid!\n"
         ".*Parameter 'UPD_REF' of dof 'DISP_X' of node 12 not valid!\n.*Exit!"},
        {"  NODE 12 X 0 Y 0 Z 0\n  GEOM_UPD 1\n  GEOM_UPD 2\n  INIT_COORD 1\n  INIT_COORD 1\n",
         "Definition of multiple geometry updates not possible!\n"
         ".*Definition of multiple initial coordinates not possible!\n.*Exit!"},
    };
    int i = 0;
    for (const ErrorCase& c : cases) {
        // The counter gives each case its own file: e0.dat, e1.dat and e2.dat.
        InputOlvex* r = reader_On(std::string("ND-COOR\n") + c.record, "e" + std::to_string(i++) + ".dat");
        OLVEX_EXPECT_FATAL(r->read_Nodes(false), c.expected);
    }

    // Each of the two records is valid by itself, so the error comes from the registry, which
    // refuses a second node 12, and not from set_Node.
    InputOlvex* s = reader_On("ND-COOR\n  NODE 12 X 0 Y 0 Z 0\n  NODE 12 X 1 Y 0 Z 0\n", "dup.dat");
    OLVEX_EXPECT_FATAL(s->read_Nodes(false),
                       "Error in GlobalObjectManager::add_Node:\n.*Node of ID 12 exists already!");
}


TEST_F(ReaderTest, SetNodeReportsMissingCoordinateAndRepeatedDof) {
    reader_On("\n");  // the reader holds the registry for the actions
    KeywordTables tables;
    // The names are references into tables, so every change made through them is seen by the
    // action, which holds a pointer to the same object.
    auto& [ints, doubles, strings, int_lists, lists] = tables;
    // An entry pairs the number of times a keyword was seen with its value: {1, 12} is one ID of
    // 12. Y gets no entry and so counts as missing.
    ints["ID"] = {1, 12};
    doubles["X"] = {1, 0.0};
    doubles["Z"] = {1, 0.0};
    // A count of 2 stands for a dof named twice in one record, which the action reports as a
    // multiple definition.
    strings["DOF_DISP_Z"] = {2, "DISP_Z"};
    InputOlvex::set_Node action{&tables};
    // The action is called directly with null arguments, because everything it needs here comes
    // from the tables.
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "Error in InputOlvex::set_Node:\n.*Error while reading Y coord of node 12!\n"
                       ".*Multiple definition of DISP_Z at node 12!\n.*Exit!\n");

    // Without an ID every coordinate message still names the record.
    ints["ID"] = {0, 0};
    doubles["Y"] = {1, 0.0};
    strings["DOF_DISP_Z"] = {0, ""};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr), "Error in InputOlvex::set_Node:\n.*Error while reading node ID!\n.*Exit!");

    // A good record is built and the tables are reset for the next one.
    ints["ID"] = {1, 5};
    lists["GEOM_UPD"] = {1, {1.0, 2.0}};
    action(nullptr, nullptr);
    ASSERT_NE(registry->get_Node_Of_Id(5, false), nullptr);
    // If these entries survived, the next record would inherit them: a count of 1 would hide a
    // missing coordinate or turn a single GEOM_UPD into a repeated one.
    EXPECT_EQ(ints.count("ID"), 0);
    EXPECT_EQ(doubles.count("X"), 0);
    EXPECT_EQ(lists.count("GEOM_UPD"), 0);
    // Looking up a cleared key gives an empty list, so code that reads an optional list needs no
    // separate test.
    EXPECT_TRUE(lists.value("GEOM_UPD").empty());
}

TEST_F(ReaderTest, LongRunsOfBlankLinesInANodeBlockStayLinear) {
    // The record's lines are tried at every blank line; crossing the rest of
    // the run at each one would take minutes here instead of a fraction of a
    // second.
    const std::string run(100000, '\n');
    // The clock starts before the reader is built, so the scan for blocks is timed along with
    // read_Nodes.
    const double start = get_clock_seconds();
    InputOlvex* r = reader_On("ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n" + run + "  THICK 0.5\n" + run +
                              "  NODE 2 X 1 Y 0 Z 0\n" + run);
    r->read_Nodes(false);
    // The bound is far above the expected fraction of a second, so a slow machine passes while
    // quadratic work does not.
    EXPECT_LT(get_elapsed_seconds(start), 10.0);
    ASSERT_EQ(r->get_Mesh_Blocks().size(), 1u);
    // The end of a block is one past its last character, so equality with the buffer's end shows
    // that the final run of blank lines belongs to the block.
    EXPECT_EQ(r->get_Mesh_Blocks()[0].last, r->get_Buffer() + r->get_Buffer_Length());
    ASSERT_NE(registry->get_Node_Of_Id(2, false), nullptr);
    // THICK comes 100000 blank lines after NODE 1 and still belongs to it, since blank lines do
    // not end a record.
    EXPECT_EQ(vector_Of(registry->get_Node_Of_Id(1, false), NODAL_THICKNESS), std::vector<double>{0.5});
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());
}
