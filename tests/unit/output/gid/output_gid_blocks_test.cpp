// The MESH, Result and GaussPoints blocks of the GiD writer, to the character.

#include "unit/output/WriterTestSupport.h"

#include "support/GidResults.h"
#include "support/LogCapture.h"

#include <cmath>

using writers_test::make_Gid;
using writers_test::Switches;

namespace {

namespace ublas = boost::numeric::ublas;

// The block tests build a writer from a Switches value with make_Gid, pass it nodes, elements or
// results, and call write_Output_Files, which moves the buffered blocks to disk. They then compare
// the whole file with the expected text, so one changed blank in a format fails them. Mesh blocks
// land in out.post.msh and results in out.post.res, named after the default stem. The remaining
// tests ask the writer's lookup tables and error exits directly. The scratch folder is fresh for
// each test, so the shared file names never meet.
class GidBlocks : public writers_test::ScratchDir {};

// A quad mesh of two parts, a displacement field and ten kinds of Gauss-point
// stresses, written with PREC 4 and FPN 1 (value offset 1e-6). The golden
// files were produced by a separate formatter from the block formats.
TEST_F(GidBlocks, QuadMeshOfTwoPartsWithDisplacementsAndStressesMatchesTheGoldenFiles) {
    Switches s;
    s.geom = 1;
    s.disp = 1;
    s.stress = 1;
    s.prec = 4;
    s.fpn = 1;
    auto gid = make_Gid(s, prefix);
    // The offset comes from PREC and FPN through value_Offset_For in make_Gid; the golden text
    // belongs to this pair of settings.
    ASSERT_DOUBLE_EQ(gid->get_Value_Offset(), 1e-6);

    // Row n - 1 holds node n: nodes 1 to 3 lie on y = 0 and 4 to 6 on y = 1.5. The two quads are
    // 1-2-5-4 and 2-3-6-5 and share the edge 2-5.
    const double xyz[6][3] = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 1.5, 0}, {2, 1.5, 0.25}, {4, 1.5, 0.5}};
    for (int n = 1; n <= 6; ++n)
        gid->write_Node_Geometry(n, {xyz[n - 1][0], xyz[n - 1][1], xyz[n - 1][2]}, 0, 0);
    // The element of part 2 comes first: blocks are written in key order, not call order.
    gid->write_Element_Topology(2, {2, 3, 6, 5}, "Wall", 2, 6, 1);
    // After the name come the part number, which also closes the element's row in the file, and
    // the type code, 6 being Quadrilateral.
    gid->write_Element_Topology(1, {1, 2, 5, 4}, "Roof", 1, 6, 1);
    // The mesh is flushed and compared before any result exists, so a fault in the mesh blocks
    // shows apart from one in the results.
    gid->write_Output_Files();
    const std::string golden_msh =
        olvex_test::read_file(olvex_test::test_data("data/output/quad_two_parts.post.msh"));
    // An empty golden text would equal an empty output, and the comparison below would then prove
    // nothing.
    ASSERT_FALSE(golden_msh.empty());
    EXPECT_EQ(read("out.post.msh"), golden_msh);

    // 2x2 Gauss rule; stresses (-1)^k (100 e + 10 j + k) / 4, Sig Z a tiny negative
    // value that must print as 0.0000 (never -0.0000).
    const double g = 1.0 / std::sqrt(3.0);
    // Point j of this list belongs to row j of the stress matrix, so the two orders must change
    // together.
    const std::vector<std::vector<double> > xi = {{-g, -g}, {g, -g}, {g, g}, {-g, g}};
    // Entry k names the kind held in column k of the matrix, from 0 for Sig X to 9 for von Mises.
    const std::vector<int> kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int e = 1; e <= 2; ++e) {
        ublas::matrix<double> sig(4, 10);
        // For element 2, point 1, kind 0 gives 210 / 4 = 52.5 and kind 1 gives -211 / 4 = -52.75.
        // Apart from Sig Z the values are multiples of 0.25, so four decimals print them without
        // rounding.
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 10; ++k)
                sig(j, k) = k == 2 ? -1e-12 : (k % 2 ? -1.0 : 1.0) * (e * 100 + j * 10 + k) / 4.0;
        gid->write_GP_Data(6, 4, xi, e, sig, kinds, "Load Case", 1, 7);
    }
    // Node 2 gets (0.25, -0.125, -1e-12). The steps of 1/8 and 1/16 need at most four decimals, so
    // PREC 4 loses nothing; only the tiny z value is rounded away.
    for (int n = 1; n <= 6; ++n)
        gid->write_Node_Output(1, n, std::vector<double>{n * 0.125, -n * 0.0625, -1e-12}, 2, "Displacement",
                               "Load Case");
    // This second flush takes the stresses and displacements buffered since the first one.
    gid->write_Output_Files();
    const std::string golden_res =
        olvex_test::read_file(olvex_test::test_data("data/output/quad_two_parts.post.res"));
    ASSERT_FALSE(golden_res.empty());
    EXPECT_EQ(read("out.post.res"), golden_res);
}

// The shared reader of result files on the golden file above: the node rows
// of "Displacement" (node n: 0.125 n, -0.0625 n, -1e-12 written as 0), the
// four Gauss points of each quad (element 2 of "Sig X": 50, 52.5, 55, 57.5,
// the first on the line of the element ID) and the natural coordinates of the
// set (+-1/sqrt(3) = +-0.5774 at PREC 4).
TEST(GidResultsReader, ReadsNodeRowsGaussPointsAndPointSetsOfAResultFile) {
    // Reading the golden file rather than fresh writer output keeps this test independent of the
    // writer, and it needs no scratch folder.
    const olvex_test::GidResults res =
        olvex_test::GidResults::read(olvex_test::test_data("data/output/quad_two_parts.post.res"));
    ASSERT_TRUE(res.has("Displacement"));
    const olvex_test::GidResult& u = res.last("Displacement");
    EXPECT_EQ(u.analysis, "Load Case");
    EXPECT_EQ(u.step, 1.0);
    EXPECT_EQ(u.type, "Vector");
    EXPECT_EQ(u.location, "OnNodes");
    EXPECT_EQ(u.nodes.size(), 6u);
    // Exact comparison works because these decimals are exact in binary. It would accept -0.0 as
    // well; the sign of a zero is only caught by the text comparison in the test above.
    EXPECT_EQ(u.node(2), (std::array<double, 3>{0.25, -0.125, 0.0}));
    EXPECT_EQ(u.node(6), (std::array<double, 3>{0.75, -0.375, 0.0}));

    const olvex_test::GidResult& sx = res.first("Sig X");
    EXPECT_EQ(sx.location, "OnGaussPoints");
    EXPECT_EQ(sx.gauss_points, "Quadrilateral4");
    ASSERT_EQ(sx.elements.size(), 2u);
    // Point p of element 2 holds (200 + 10 p) / 4, since Sig X is kind 0.
    const double expected[4] = {50.0, 52.5, 55.0, 57.5};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(sx.gauss_point(2, p), std::vector<double>{expected[p]}) << p;
    EXPECT_EQ(sx.gauss_point(1, 0), std::vector<double>{25.0});
    // Two elements with four points each give eight rows.
    EXPECT_EQ(sx.rows.size(), 8u);
    EXPECT_EQ(res.named("Sig X").size(), 1u);
    // Names must match whole: "Sig" is only the beginning of names in the file.
    EXPECT_FALSE(res.has("Sig"));

    const std::vector<std::vector<double>> points = res.natural_coordinates("Quadrilateral4");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (std::vector<double>{-0.5774, -0.5774}));
    EXPECT_EQ(points[2], (std::vector<double>{0.5774, 0.5774}));
}

// Switches left at their defaults mean PREC 8 and FPN 0, which gives eight decimals with an
// exponent.
TEST_F(GidBlocks, NodesOfOneLabelShareOneBlockInScientificNotationByDefault) {
    Switches s;
    s.geom = 1;
    auto gid = make_Gid(s, prefix);
    gid->write_Node_Geometry(10, {1.5, -2.0, 0.0}, 0, 0);
    gid->write_Node_Geometry(11, {0.125, 3.0e5, -1.0e-3}, 0, 0);
    gid->write_Output_Files();
    gid->write_Output_Files();  // buffers were cleared: the second flush adds nothing
    EXPECT_EQ(read("out.post.msh"),
              "MESH \"Dummy Header \" dimension 2  ElemType Quadrilateral Nnode 4 \n"
              "Coordinates\n"
              "  10  1.50000000e+00  -2.00000000e+00  0.00000000e+00\n"
              "  11  1.25000000e-01  3.00000000e+05  -1.00000000e-03\n"
              "End Coordinates \n");
    // The maximum is static and shared by the writers of the process, so an earlier test may have
    // left a larger ID; hence "at least" and not "equal".
    EXPECT_GE(OutputBasis::max_Node_Id, 11);
}

// Element 5 of part 25 is passed first, yet the block of part 2 leads the file. Both elements of
// part 2 share that one block, and each row ends with its part number.
TEST_F(GidBlocks, ElementsOfTwoPartsGetTheirColoursAndPartsFrom20OnTakeEntry9) {
    Switches s;
    s.geom = 1;
    auto gid = make_Gid(s, prefix);
    gid->write_Element_Topology(5, {1, 2, 3}, "P25", 25, 3, 1);
    gid->write_Element_Topology(4, {1, 2, 3}, "P2", 2, 3, 1);
    gid->write_Element_Topology(6, {3, 4, 1}, "P2", 2, 3, 1);
    gid->write_Output_Files();
    EXPECT_EQ(read("out.post.msh"),
              "MESH \"P2\"  dimension 2 ElemType Triangle Nnode 3\n"
              "# color 034 139 034\n"
              "Elements\n"
              "  4  1  2  3  2\n"
              "  6  3  4  1  2\n"
              "End Elements \n"
              "MESH \"P25\"  dimension 2 ElemType Triangle Nnode 3\n"
              "# color 144 238 144\n"
              "Elements\n"
              "  5  1  2  3  25\n"
              "End Elements \n");
    EXPECT_GE(OutputBasis::max_Element_Id, 6);
    // 0 and 19 are the two ends of the range with colours of its own. Higher IDs fall back to
    // entry 9, as part 25 does above, while a negative one ends the run.
    EXPECT_EQ(gid->specify_Colour_Code(0), "# color 100 149 237\n");
    EXPECT_EQ(gid->specify_Colour_Code(19), "# color 102 102 102\n");
    OLVEX_EXPECT_FATAL(gid->specify_Colour_Code(-1), "OutputGid::specify_Colour_Code, ID not valid! Exit!");
}

TEST_F(GidBlocks, ElementTypeTable) {
    struct Row {
        int code;
        const char* type;
        int dimension;
    };
    // Code 0 is a known type with a single blank as its name and dimension 0. That differs from an
    // unknown code, which yields an empty name and false.
    const Row rows[] = {{0, " ", 0},          {1, "Linear", 2},     {3, "Triangle", 2},   {6, "Quadrilateral", 2},
                        {10, "Hexahedra", 3}, {11, "Hexahedra", 3}, {12, "Hexahedra", 3}, {13, "Hexahedra", 3},
                        {14, "Hexahedra", 3}, {15, "Tetrahedra", 3}, {16, "Tetrahedra", 3}, {17, "Tetrahedra", 3},
                        {18, "Quadrilateral", 2}};
    olvex_test::LogCapture log;
    for (const Row& r : rows) {
        // Neither "x" nor -1 occurs in the table, so an output the call failed to set would show.
        std::string type = "x";
        int dim = -1;
        EXPECT_TRUE(OutputGid::specify_Element_Type(r.code, type, dim)) << r.code;
        EXPECT_EQ(type, r.type) << r.code;
        EXPECT_EQ(dim, r.dimension) << r.code;
    }
    // This check has to stand before the next loop, whose unknown codes add warnings to the same
    // log.
    EXPECT_TRUE(log.messages("warning").empty());
    // These are the gaps between the known codes and one value beyond each end.
    for (int unknown : {2, 4, 5, 7, 8, 9, 19, -1}) {
        std::string type = "x";
        int dim = -1;
        EXPECT_FALSE(OutputGid::specify_Element_Type(unknown, type, dim));
        EXPECT_EQ(type, "");
    }
    // One warning arrives as two messages, first the place and then the text; entries 0 and 1 both
    // stem from code 2.
    EXPECT_EQ(log.messages("warning")[0], "OutputGid::specify_Element_Type");
    EXPECT_EQ(log.messages("warning")[1], "Discretization type not known!");
}

TEST_F(GidBlocks, MeshHeadersUseTheElementsOwnNodeCountAndADimensionOfAtLeastTwo) {
    Switches s;
    s.geom = 1;
    auto gid = make_Gid(s, prefix);
    olvex_test::LogCapture log;
    // Code 14 is a Hexahedra type, but six nodes are passed: Nnode follows the length of the list,
    // not the type.
    gid->write_Element_Topology(1, {1, 2, 3, 4, 5, 6}, "Penta", 0, 14, 1);
    gid->write_Element_Topology(2, {7, 8}, "Bar", 1, 1, 1);
    gid->write_Element_Topology(3, {9}, "Odd", 3, 4, 1);  // type 4 is not in the table
    gid->write_Output_Files();
    // The unknown type leaves an empty name, hence the two blanks after ElemType in the block of
    // "Odd"; its dimension is still 2.
    EXPECT_EQ(read("out.post.msh"),
              "MESH \"Penta\"  dimension 3 ElemType Hexahedra Nnode 6\n# color 100 149 237\nElements\n"
              "  1  1  2  3  4  5  6  0\nEnd Elements \n"
              "MESH \"Bar\"  dimension 2 ElemType Linear Nnode 2\n# color 000 255 255\nElements\n"
              "  2  7  8  1\nEnd Elements \n"
              "MESH \"Odd\"  dimension 2 ElemType  Nnode 1\n# color 178 034 034\nElements\n"
              "  3  9  3\nEnd Elements \n");
    // An unknown type only warns; the element is written all the same.
    EXPECT_TRUE(log.contains("Discretization type not known!", "warning"));
}

TEST_F(GidBlocks, GaussPointKindNames) {
    // The position in the array is the code. Result readers look blocks up by these names, so the
    // spelling counts as part of the format.
    const char* names[] = {"Sig X",
                           "Sig Y",
                           "Sig Z",
                           "Tau XY",
                           "Tau YZ",
                           "Tau XZ",
                           "Principle Stress 1",
                           "Principle Stress 2",
                           "Principle Stress 3",
                           "von Mises",
                           "Principle Stress 1 Top",
                           "Principle Stress 1 Bottom",
                           "Principle Stress 2 Top",
                           "Principle Stress 2 Bottom",
                           "von Mises Top",
                           "von Mises Bottom"};
    for (int code = 0; code < 16; ++code) {
        std::string name;
        OutputGid::specify_GP_Data_Type(code, name);
        EXPECT_EQ(name, names[code]);
    }
    olvex_test::LogCapture log;
    std::string name = "x";
    // 16 is the first code past the table. It clears the name and warns, but does not end the run.
    OutputGid::specify_GP_Data_Type(16, name);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(log.contains("OutputGid::specify_GP_Data_Type, Data type not known!", "warning"));
}

// Linear elements take "Internal" coordinates; the definition is written once
// for every element of the same kind; the first value stands on the ID line.
TEST_F(GidBlocks, LinearGaussPointsAreInternalAndDefinedOnce) {
    Switches s;
    s.stress = 1;
    s.fpn = 2;  // neither 0 nor 1: the stream's default notation
    auto gid = make_Gid(s, prefix);
    // Rows are Gauss points and columns are kinds of data: two points, one kind.
    ublas::matrix<double> sig(2, 1);
    sig(0, 0) = 0.5;
    sig(1, 0) = -12.25;
    // The list of natural coordinates may be empty here, because a linear element's block says
    // "Internal" and prints none.
    gid->write_GP_Data(1, 2, {}, 7, sig, {9}, "Load Case", 3, 7);
    gid->write_GP_Data(1, 2, {}, 8, sig, {9}, "Load Case", 3, 7);
    gid->write_Output_Files();
    // Only the first point of an element carries its ID; the second value stands alone on its
    // line.
    EXPECT_EQ(read("out.post.res"),
              "GiD Post Results File 1.0\n"
              "GaussPoints  \"Linear2\" ElemType Linear\n"
              " Number of Gauss Points:  2\n"
              " Natural Coordinates: Internal \n"
              "End GaussPoints\n"
              "Result \"von Mises\" \"Load Case\" 3 Scalar OnGaussPoints \"Linear2\"\n"
              "Values\n"
              "    7    0.5\n"
              "    -12.25\n"
              "    8    0.5\n"
              "    -12.25\n"
              "End Values \n");
}

TEST_F(GidBlocks, HexahedronGaussPointsGiveThreeNaturalCoordinatesInDefaultNotation) {
    Switches s;
    s.stress = 1;
    s.prec = 3;
    s.fpn = 1;
    auto gid = make_Gid(s, prefix);
    ublas::matrix<double> sig(1, 1);
    sig(0, 0) = 2.0;
    // A hexahedron takes three coordinates per point, so the fourth entry, 99, must not reach the
    // file. With PREC 3, 1/3 prints as 0.333 and 0.25 stays 0.25, while the stress uses fixed
    // notation and prints 2.000.
    gid->write_GP_Data(11, 1, {{0.0, 0.25, 1.0 / 3.0, 99.0}}, 4, sig, {0}, "Opt Step", 1, 7);
    gid->write_Output_Files();
    EXPECT_EQ(read("out.post.res"),
              "GiD Post Results File 1.0\n"
              "GaussPoints  \"Hexahedra1\" ElemType Hexahedra\n"
              " Number of Gauss Points:  1\n"
              " Natural Coordinates: Given \n"
              "  0  0.25  0.333\n"
              "End GaussPoints\n"
              "Result \"Sig X\" \"Opt Step\" 1 Scalar OnGaussPoints \"Hexahedra1\"\n"
              "Values\n"
              "    4    2.000\n"
              "End Values \n");
}

TEST_F(GidBlocks, GaussPointDataInconsistentWithItsCountEndsTheRun) {
    Switches s;
    s.stress = 1;
    auto gid = make_Gid(s, prefix);
    // The matrix has two rows and one column, and each call below contradicts the data in one way.
    ublas::matrix<double> sig(2, 1, 0.0);
    // Four points with four coordinate pairs agree with each other, but the matrix has only two
    // rows.
    OLVEX_EXPECT_FATAL(gid->write_GP_Data(6, 4, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1, sig, {0}, "Load Case", 1, 7),
                       "Error in OutputGid::write_GP_Data:");
    // The points fit now, but two kinds are asked of a single column.
    OLVEX_EXPECT_FATAL(gid->write_GP_Data(6, 2, {{0, 0}, {0, 0}}, 1, sig, {0, 1}, "Load Case", 1, 7),
                       "2 kinds of data, but 2 rows and 1 columns");
    // Matrix and kinds fit here; one coordinate pair is missing, which a quadrilateral, unlike a
    // linear element, needs for each point.
    OLVEX_EXPECT_FATAL(gid->write_GP_Data(6, 2, {{0, 0}}, 1, sig, {0}, "Load Case", 1, 7),
                       "natural coordinates of 1 Gauss points given, 2 needed");
}

// Results that share a block key share one block: the first header wins.
TEST_F(GidBlocks, ScalarResultsOfOneStepShareABlockUnderTheFirstHeader) {
    Switches s;
    s.temperature = 1;
    s.fpn = 1;
    s.prec = 6;
    auto gid = make_Gid(s, prefix);
    gid->write_Node_Output(5, 1, 20.0, 6, "Temperature Field, Layer 1", "Load Case");
    // Only the title differs from the call before, so this row joins the open block and its title
    // is dropped. The tiny negative value prints as 0.000000, without a sign.
    gid->write_Node_Output(5, 2, -1e-12, 6, "Temperature Field, Layer 2", "Load Case");
    gid->write_Output_Files();
    EXPECT_EQ(read("out.post.res"),
              "GiD Post Results File 1.0\n"
              "Result \"Temperature Field, Layer 1\" \"Load Case\" 5 Scalar OnNodes\n"
              "Values\n"
              "  1  20.000000\n"
              "  2  0.000000\n"
              "End Values \n");
}

TEST_F(GidBlocks, DataOfAnUnwantedTypeIsNotBuffered) {
    Switches s;
    // Displacement is the only switch set, so the nodes, the element, the support force and the
    // stress below are all unwanted.
    s.disp = 1;
    auto gid = make_Gid(s, prefix);
    gid->write_Node_Geometry(1, {0, 0, 0}, 0, 0);
    gid->write_Element_Topology(1, {1, 2}, "P", 1, 1, 1);
    gid->write_Node_Output(1, 1, std::vector<double>{1, 2, 3}, 3, "Support Force", "Load Case");
    ublas::matrix<double> sig(1, 1, 1.0);
    gid->write_GP_Data(6, 1, {{0, 0}}, 1, sig, {0}, "Load Case", 1, 7);
    gid->write_Output_Files();
    // The result file still gets its head line, whereas no mesh file appears at all.
    EXPECT_EQ(read("out.post.res"), "GiD Post Results File 1.0\n");
    EXPECT_FALSE(exists("out.post.msh"));
}

TEST_F(GidBlocks, WriteInterfaceOnlyLogsAnInfoLine) {
    Switches s;
    s.disp = 1;
    auto gid = make_Gid(s, prefix);
    olvex_test::LogCapture log;
    // The message names OutputBasis although the call goes through an OutputGid; the comparison
    // covers the complete list of info messages, so a second line would fail it.
    gid->write_interface(nullptr, 1, 2, "Displacement", "Load Case");
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{"Function OutputBasis::write_interface() is not yet defined for this case!"}));
    // The return value false is the only sign that no geometry was written.
    EXPECT_FALSE(gid->write_geometry(nullptr, 0, 0));
}

}  // namespace
