// The NURBS geometry writer: the refined patches of the design elements as
// NURBS input blocks, its result-file header, and the round trip of the
// written geometry through the program's NURBS blocks.

#include "unit/design/DesignFixture.h"
#include "unit/input/ReaderFixture.h"
#include "unit/output/WriterTestSupport.h"

#include "control/Domain.h"
#include "input/olvex/InputOlvex.h"
#include "output/rhino/OutputRhino.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

using writers_test::Switches;

namespace {

// Passes the switches by position, in the order of the constructor and not of the block grammar.
// Many neighbouring arguments are plain numbers, so the compiler would not notice two that were
// swapped. The value offset is worked out from prec and fpn here, as it is no switch of its own.
std::unique_ptr<OutputRhino> make_Rhino(const Switches& s, const std::string& prefix) {
    return std::unique_ptr<OutputRhino>(new OutputRhino(
        s.id, s.stem, prefix, s.geom, s.disp, s.stress, s.prec, s.pure_grad, s.smooth_grad, s.design_update,
        s.design_variable, s.filter_function, s.variable_bound, s.opt_design, s.domain_decomp, s.spread_files,
        s.append, s.fpn, OutputBasis::value_Offset_For(s.prec, s.fpn), s.support_force, s.nodal_director_ref,
        s.nodal_director_act, s.temperature));
}

// A design element that hands out a given refined patch and mesh-node grid.
class StubDesignElement : public DesignElementBasis {
public:
    // Takes ownership of the patch but not of the nodes in the grid, which stay with the caller.
    // The type string can be changed because the writer uses it to decide which elements to write.
    StubDesignElement(Nurbs2D* patch, std::vector<std::vector<Node*>> grid, std::string type = "DesignElement2D")
        : DesignElementBasis(1, nullptr, nullptr, nullptr), patch_(patch), grid_(grid), type_(type) {}
    void mesh_Yourself(int*) override {}
    void set_FE_Nodes(GlobalObjectManager*) override {}
    void set_FE_Elements(GlobalObjectManager*, int*) override {}
    void set_Edge(std::vector<Node*>, bool, int, int, int) override {}
    std::vector<Node*> get_Nodes(std::vector<std::vector<int>>, bool) override { return {}; }
    std::vector<double> get_Edge(std::vector<Node*>&, int, int, int) override { return {}; }
    int get_Ansatz_Typ() override { return 1; }
    // Replaces the caller's grid with the stored node pointers whatever the three numbers are, so
    // a test can hand out a grid that does not fit the patch.
    void get_MeshNodes(std::vector<std::vector<Node*>>& grid, int, int, int) override { grid = grid_; }
    // Lends the patch; it is still deleted together with the element.
    Nurbs2D* get_Nurbs_Patch2D_refined() override { return patch_.get(); }
    std::string get_DesignElement_Type() override { return type_; }

private:
    std::unique_ptr<Nurbs2D> patch_;
    std::vector<std::vector<Node*>> grid_;
    std::string type_;
};

// Patch 4: degrees 2 and 1, 3 x 3 control points, an inner knot 0.5 in v.
Nurbs2D* patch_4() {
    // The knot counts follow from points + degree + 1: 3 + 2 + 1 = 6 in u and 3 + 1 + 1 = 5 in v.
    // Each inner list is one row in u, and the fourth number of a point is its weight.
    return nurbs_test::make_Patch(4, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0.5, 1, 1},
                                  {{{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 1}},
                                   {{1, 0, 0.5, 2}, {1, 1, 0.5, 0.5}, {1, 2, 0.5, 1}},
                                   {{2, 0, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}}});
}

class RhinoWriter : public writers_test::ScratchDir {
protected:
    // Deletes the nodes made by grid(), which the fixture owns because the stub elements only
    // point to them.
    void TearDown() override {
        for (Node* n : nodes) delete n;
        writers_test::ScratchDir::TearDown();
    }
    // Mesh nodes 100 + 10 i + j on a grid of the given size.
    std::vector<std::vector<Node*>> grid(int rows, int columns) {
        std::vector<std::vector<Node*>> g(rows, std::vector<Node*>(columns));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                // The IDs are unique as long as there are at most 10 columns. All nodes lie at z =
                // 0 while the middle row of the patches has z = 0.5, so the written coordinates
                // show whether they come from the patch or from the mesh.
                g[i][j] = new Node(100 + 10 * i + j, i, j, 0);
                nodes.push_back(g[i][j]);
            }
        return g;
    }
    std::vector<std::string> lines(const std::string& name) const { return olvex_test::split_lines(read(name)); }
    std::vector<Node*> nodes;
};

// Only the geometry is switched on. The defaults give scientific notation with 8 digits after the
// point.
Switches geometry(int fpn = 0, int prec = 8) {
    Switches s;
    s.geom = 1;
    s.fpn = fpn;
    s.prec = prec;
    return s;
}

TEST_F(RhinoWriter, PatchIsWrittenAsNurbsBlocksWithMeshNodeIds) {
    // Patch 4 of degrees 2 and 1 with 3 x 2 control points (rows in u,
    // entries in v); an element of another type is skipped.
    DesignControl design;
    design.add_Design_Element(new StubDesignElement(
        nurbs_test::make_Patch(4, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                               {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 0, 0.5, 0.5}, {1, 1, 0.5, 2}}, {{2, 0, 0, 1}, {2, 1, 0, 1}}}),
        grid(3, 2)));
    design.add_Design_Element(new StubDesignElement(patch_4(), grid(3, 3), "DesignElement1D"));  // skipped
    Domain domain(1, {});
    domain.set_DesignControl(&design);

    auto w = make_Rhino(geometry(), prefix);
    EXPECT_TRUE(w->output_Necessary(0));
    EXPECT_TRUE(w->output_Necessary(1));
    EXPECT_TRUE(w->write_geometry(&domain, 0, 0));
    const std::string hashes = "!" + std::string(67, '#');
    const std::string equals = "!" + std::string(67, '=');
    // NCTRL and MCTRL are the highest indices, not the counts: 2 and 1 for 3 x 2 points. The
    // points are listed with u running fastest, so 100, 110, 120 come before 101. Each line takes
    // its ID from the mesh node and x, y, z and weight from the patch; point 111 keeps x = 1
    // beside its weight 2, so coordinates are not multiplied by the weight.
    const std::vector<std::string> expected = {
        hashes,
        "!####                        NURBS-BLOCK                        ####",
        hashes,
        "NURBS_TOP 4 : NURBS_2D",
        "CTRL_PTS = CTRL_PTS_DEF 4",
        "CTRL_NET = AUTO",
        "SETUP = NURBS_SETUP 4",
        equals,
        "NURBS_SETUP 4: NURBS_SETUP_2D",
        " RDIM =  3",
        " NCTRL = 2",
        " MCTRL = 1",
        " PDEG =  2",
        " QDEG =  1",
        " UKNOT = 0.00000000e+00, 0.00000000e+00, 0.00000000e+00, 1.00000000e+00, 1.00000000e+00, 1.00000000e+00",
        " VKNOT = 0.00000000e+00, 0.00000000e+00, 1.00000000e+00, 1.00000000e+00",
        equals,
        "CTRL_PTS_DEF 4",
        " CTRLPT  100  0.00000000e+00  0.00000000e+00  0.00000000e+00  1.00000000e+00",
        " CTRLPT  110  1.00000000e+00  0.00000000e+00  5.00000000e-01  5.00000000e-01",
        " CTRLPT  120  2.00000000e+00  0.00000000e+00  0.00000000e+00  1.00000000e+00",
        " CTRLPT  101  0.00000000e+00  1.00000000e+00  0.00000000e+00  1.00000000e+00",
        " CTRLPT  111  1.00000000e+00  1.00000000e+00  5.00000000e-01  2.00000000e+00",
        " CTRLPT  121  2.00000000e+00  1.00000000e+00  0.00000000e+00  1.00000000e+00"};
    EXPECT_EQ(lines("out.georhino.txt"), expected);
    // The control was given bare pointers, so the test deletes the elements, and each stub deletes
    // its patch with it.
    for (DesignElementBasis* e : design.get_Design_Elements()) delete e;
}

TEST_F(RhinoWriter, NumberFormatFollowsFpnAndEachCallRewritesTheFile) {
    DesignControl design;
    design.add_Design_Element(new StubDesignElement(patch_4(), grid(3, 3)));
    Domain domain(1, {});
    domain.set_DesignControl(&design);

    // The inner knot 0.5 tells the two formats apart: 0.50000000 in fixed point and 5.00000000e-01
    // in scientific notation.
    auto fixed = make_Rhino(geometry(1, 8), prefix);
    fixed->write_geometry(&domain, 0, 0);
    EXPECT_NE(read("out.georhino.txt").find(" VKNOT = 0.00000000, 0.00000000, 0.50000000, 1.00000000, 1.00000000\n"),
              std::string::npos);
    auto scientific = make_Rhino(geometry(0, 8), prefix);
    scientific->write_geometry(&domain, 0, 0);
    const std::string text = read("out.georhino.txt");
    EXPECT_NE(text.find(", 5.00000000e-01, "), std::string::npos);
    // The second write replaced the first.
    EXPECT_EQ(text.find("0.50000000"), std::string::npos);
    // The first and the last match are the same place, so the keyword occurs once and the file
    // holds one patch, not two written one after the other.
    EXPECT_EQ(text.find("NURBS_TOP"), text.rfind("NURBS_TOP"));
    for (DesignElementBasis* e : design.get_Design_Elements()) delete e;

    // No design element of two dimensions: an empty file.
    DesignControl empty;
    // The file still holds the patch from the call before, so an empty file afterwards shows that
    // it is rewritten even when there is nothing to put in it.
    domain.set_DesignControl(&empty);
    EXPECT_TRUE(scientific->write_geometry(&domain, 0, 0));
    EXPECT_EQ(read("out.georhino.txt"), "");
}

TEST_F(RhinoWriter, MissingDesignControlOrShortGridEndsTheRun) {
    auto w = make_Rhino(geometry(), prefix);
    Domain domain(1, {});
    // No design control has been set yet, which is an error; a control without elements is not,
    // and gives an empty file.
    OLVEX_EXPECT_FATAL(w->write_geometry(&domain, 0, 0),
                       "Error in OutputRhino::write_geometry:\n.*In Domain 1 no Design Control defined!");
    DesignControl design;
    // The patch needs 3 x 3 nodes but the grid has only 2 columns, so there is no node ID for the
    // control points with j = 2.
    design.add_Design_Element(new StubDesignElement(patch_4(), grid(3, 2)));
    domain.set_DesignControl(&design);
    OLVEX_EXPECT_FATAL(w->write_geometry(&domain, 0, 0),
                       "The mesh nodes of design element 1 do not cover the control net of its refined patch 4!");
    // A geometry file that cannot be written ends the run, naming it.
    auto unwritable = make_Rhino(geometry(), prefix);
    // A folder under the file's name makes opening for writing fail whatever rights the user has.
    // A file left there by an earlier call has to go first, or mkdir would fail.
    ASSERT_EQ(std::system(("rm -f '" + path("out.georhino.txt") + "' && mkdir '" + path("out.georhino.txt") + "'")
                              .c_str()),
              0);
    // Without elements there is no grid to complain about, so the only thing left to fail is
    // opening the file.
    DesignControl none;
    domain.set_DesignControl(&none);
    OLVEX_EXPECT_FATAL(unwritable->write_geometry(&domain, 0, 0), "out.georhino.txt' could not be opened for writing");
    for (DesignElementBasis* e : design.get_Design_Elements()) delete e;
}

TEST_F(RhinoWriter, ResultFilesBeginWithTheRhinoHeader) {
    Switches s;
    s.disp = 1;
    auto w = make_Rhino(s, prefix);
    EXPECT_EQ(lines("out.post.res"), (std::vector<std::string>{"Rhino Post Results File 1.0"}));
    // The geometry switch is off, so output type 0 is not wanted even though the result file has
    // been started.
    EXPECT_FALSE(w->output_Necessary(0));
    w->write_Node_Output(1, 3, {1.0, 2.0, 3.0}, 2, "Displacement", "Load Case");
    // The file is checked only after this call, which brings the stored node result to disk below
    // the header.
    w->write_Output_Files();
    const std::vector<std::string> result = lines("out.post.res");
    // Stops the test here if the file is too short, since the next lines index into it.
    ASSERT_GE(result.size(), 3u);
    EXPECT_EQ(result[0], "Rhino Post Results File 1.0");
    EXPECT_EQ(result[1], "Result \"Displacement\" \"Load Case\" 1 Vector OnNodes");

    // Optimization side files take the same header; the result file keeps
    // one include line.
    Switches o;
    o.pure_grad = 1;
    o.spread_files = 1;
    // The prefix is simply put in front of the file name, so "o_" gives this writer files of its
    // own in the same folder. The writer is not kept, as the headers are already written when it
    // is built.
    make_Rhino(o, prefix + "o_");
    EXPECT_EQ(lines("o_out.post.res"),
              (std::vector<std::string>{"Rhino Post Results File 1.0", "include \"includes.dat\""}));
    EXPECT_EQ(lines("o_out_opt_pure_grad.txt"), (std::vector<std::string>{"Rhino Post Results File 1.0"}));

    // The nodal directors alone keep the GiD header; the echo names GID.
    Switches d;
    d.nodal_director_ref = 1;
    auto directors = make_Rhino(d, prefix + "d_");
    EXPECT_EQ(lines("d_out.post.res"), (std::vector<std::string>{"GiD Post Results File 1.0"}));
    std::string echo;
    directors->print_Output_Block(echo);
    EXPECT_NE(echo.find("PC-OUT 1 : GID \n"), std::string::npos);

    // So does the temperature alone: the GiD set-up starts its file, and the
    // Rhino header is written only where this writer's own results go.
    Switches t;
    t.temperature = 1;
    make_Rhino(t, prefix + "t_");
    EXPECT_EQ(lines("t_out.post.res"), (std::vector<std::string>{"GiD Post Results File 1.0"}));
}

// ---------------------------------------------------------------------------
// Round trip: an isogeometric design element after meshing, with degree
// elevation and knot insertion, written and read back through the NURBS
// blocks.

class RhinoRoundTrip : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        // The maps that the NURBS blocks are read into are static. A patch left from another test
        // could have the same ID and be taken for the one read back.
        clear_Reader_Maps();
        // mkdtemp writes the unique name over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char templ[] = "/tmp/olvex_rhino_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override {
        clear_Reader_Maps();
        std::system(("rm -rf '" + dir + "'").c_str());
        DesignTest::TearDown();
    }
    // Reads the file's NURBS blocks into the registry.
    void read_Back(const std::string& file) {
        InputOlvex* reader = new InputOlvex(registry, file);
        // Points, nets and setups are read before the topologies, because a NURBS_TOP block names
        // the CTRL_PTS_DEF and NURBS_SETUP it uses. In the file itself it stands in front of them.
        reader->read_Ctrl_Points();
        reader->read_Ctrl_Nets();
        reader->read_Nurbs_Setups();
        reader->read_Nurbs_Topologies();
        // Opened only now, so the two checks below see just what the completeness check logs. An
        // empty log means that no written block was left unread.
        olvex_test::LogCapture log;
        reader->check_For_Complete_Parse();
        EXPECT_TRUE(log.messages("error").empty());
        EXPECT_TRUE(log.messages("warning").empty());
    }
    // Writes the patch at this precision (scientific notation), reads it
    // back and compares: identical (relative 0) or within the relative bound.
    void round_Trip(int prec, double relative);

    std::string dir;
};

void RhinoRoundTrip::round_Trip(int prec, double relative) {
    DesignElement2D* e = element(1, shell, nurbs_test::make_Rational_Patch());
    e->set_refine_par({1, 1, 0, 0}, {{0.3, 0.7}, {0.45}});
    int counter = 0;
    // Meshing has to come first: the refined patch and the mesh nodes, whose IDs go into the file,
    // are taken from the element after it.
    e->mesh_Yourself(&counter);
    const Nurbs2D* written = e->get_Nurbs_Patch2D_refined();
    // Makes sure that the patch has the degrees expected after refinement before anything is
    // written, as the comparison is meant for that patch.
    ASSERT_EQ(written->get_P_Deg(), 3);
    ASSERT_EQ(written->get_Q_Deg(), 3);
    DesignControl design;
    design.add_Design_Element(e);
    Domain domain(1, {});
    domain.set_DesignControl(&design);

    const struct {
        int prec;
        double relative;
    } c = {prec, relative};
    {
        auto w = make_Rhino(geometry(0, c.prec), dir + "/");
        ASSERT_TRUE(w->write_geometry(&domain, 0, 0));
        read_Back(dir + "/out.georhino.txt");
        // The lookup below throws on a missing ID, so the test stops here if the patch did not
        // arrive.
        ASSERT_EQ(InputOlvex::Nurbs2D_Map.count(written->get_ID()), 1u);
        const Nurbs2D* read = InputOlvex::Nurbs2D_Map.at(written->get_ID());
        // The loops below index both nets with the sizes of the patch read back, so a difference
        // here must end the test and not just be noted.
        ASSERT_EQ(read->get_N_Ctrl(), written->get_N_Ctrl());
        ASSERT_EQ(read->get_M_Ctrl(), written->get_M_Ctrl());
        EXPECT_EQ(read->get_P_Deg(), written->get_P_Deg());
        EXPECT_EQ(read->get_Q_Deg(), written->get_Q_Deg());
        // The bound is relative for values above 1 in size and absolute below, so that zeros can
        // be compared. With 1e-8, a value of 5 may be off by 5e-8 and one of 0.01 by 1e-8.
        auto same = [&](double got, double want) {
            if (c.relative == 0.0)
                EXPECT_EQ(got, want);
            else
                EXPECT_NEAR(got, want, c.relative * std::max(1.0, std::fabs(want)));
        };
        const NurbsVector U = read->get_Knot_Vector_U(), V = read->get_Knot_Vector_V();
        const NurbsVector U0 = written->get_Knot_Vector_U(), V0 = written->get_Knot_Vector_V();
        ASSERT_EQ(U.size(), U0.size());
        ASSERT_EQ(V.size(), V0.size());
        for (std::size_t k = 0; k < U.size(); ++k) same(U(k), U0(k));
        for (std::size_t k = 0; k < V.size(); ++k) same(V(k), V0(k));
        const Nurbs2D::CtrlNet net = read->get_Ctrl_Net(), net0 = written->get_Ctrl_Net();
        const DesignElement2D::NodeGrid grid = e->get_MeshNodes();
        // The limits are included because N_Ctrl and M_Ctrl are the highest indices.
        for (int i = 0; i <= read->get_N_Ctrl(); ++i)
            for (int j = 0; j <= read->get_M_Ctrl(); ++j) {
                // The ID must be that of the mesh node at the same place in the grid, as the
                // writer puts this one into the CTRLPT line.
                EXPECT_EQ(net[i][j]->get_ID(), grid[i][j]->get_ID());
                same(net[i][j]->x, net0[i][j]->x);
                same(net[i][j]->y, net0[i][j]->y);
                same(net[i][j]->z, net0[i][j]->z);
                same(net[i][j]->w, net0[i][j]->w);
            }
        // Compares the surfaces at 11 x 11 parameter pairs from 0 to 1, both ends included, which
        // also catches knots, weights and points that do not belong together.
        for (int a = 0; a <= 10; ++a)
            for (int b = 0; b <= 10; ++b) {
                const NurbsVector S = read->eval_Surface_Point(a / 10.0, b / 10.0);
                const NurbsVector S0 = written->eval_Surface_Point(a / 10.0, b / 10.0);
                for (int k = 0; k < 3; ++k) {
                    // Errors in knots, weights and coordinates add up in a surface point, so its
                    // bound of 1e-7 is wider than the one for a single number.
                    if (c.relative == 0.0)
                        EXPECT_EQ(S(k), S0(k));
                    else
                        EXPECT_NEAR(S(k), S0(k), 1e-7);
                }
            }
    }
}

// 16 digits after the point in scientific notation make 17 significant digits, enough to bring
// each double back exactly, so the test can ask for equality.
TEST_F(RhinoRoundTrip, RefinedIsogeometricPatchReadsBackIdenticallyAtPrecision16) { round_Trip(16, 0.0); }

// With 8 digits after the point, rounding changes a number by at most 5e-9 of its size, which lies
// within the bound of 1e-8.
TEST_F(RhinoRoundTrip, RefinedIsogeometricPatchReadsBackWithinPrecision8) { round_Trip(8, 1e-8); }

}  // namespace
