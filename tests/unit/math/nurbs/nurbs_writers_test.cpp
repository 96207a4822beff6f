// Plot scripts and the NURBS input block of a patch: exact lines, file
// handling, and a block that the NURBS block grammar of the reader accepts
// and that reads back into the same patch.

#include "unit/math/nurbs/NurbsTestTools.h"
#include "support/LogCapture.h"
#include "support/ModelFixtures.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

using nurbs_test::make_Curve;
using nurbs_test::vec;

namespace {

// A fresh folder for the files of one test, removed with everything in it
// when the test passes.
class ScratchDir : public olvex_test::ScratchDir {
public:
    // Fixes the prefix of the folder name, so a test can declare a folder without arguments. The
    // class deliberately carries the name of its base and hides it inside this namespace.
    ScratchDir() : olvex_test::ScratchDir("olvex_nurbs_") {}
};

using olvex_test::read_File;

bool file_Exists(const std::string& name) {
    struct stat info;
    // stat also succeeds for folders, so this tells that a path exists, not that it is a regular
    // file.
    return stat(name.c_str(), &info) == 0;
}

// Begins with the comment sign of Matlab and has no line end; users of the constant add it.
const std::string kHyphens = "%--------------------------------------------------";

// Both the curve script and the surface script begin with these lines, directly followed by the
// line of U_Vec.
std::string script_Head() {
    return "clear all\n" + kHyphens + "\n%\tDATA SECTION\n" + kHyphens + "\n% Parameter Vector\n";
}

const std::string kAxisLabels = "xlabel('x-axis');\nylabel('y-axis');\nzlabel('z-axis');\n";

// The reader keeps a line up to its first "!" and drops lines that start with one.
std::string strip_Comments(const std::string& text) {
    // Each kept line gets a line end, including a last one that had none. The grammar relies on
    // this, because a control-point line must be closed by one.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        const std::size_t bang = line.find('!');
        // A bang in the first column drops the line entirely, while one further right leaves the
        // text before it, even if that is just blanks.
        if (bang == 0) continue;
        out += (bang == std::string::npos ? line : line.substr(0, bang)) + "\n";
    }
    return out;
}

// The NURBS block grammar of the input reader: a surface topology, a surface
// setup and a control-point block, as the writer lays them out.
bool matches_Nurbs_Grammar(const std::string& text) {
    // The difference between the two blanks carries the grammar: `ws` may run over line ends, `bl`
    // has to stay on the line.
    const std::string ws = "[ \\t\\r\\n]*", bl = "[ \\t]*", integer = "[+-]?[0-9]+";
    // Accepts forms such as 1, 1., 1.5, .5 and 1e-3, with an optional sign. All groups are
    // non-capturing, since just the overall match is of interest.
    const std::string real = "[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?";
    // One field of the topology: the reference to the points, the net given as AUTO or by number,
    // or the reference to the setup. The fields may come in any order and may repeat; the pattern
    // asks for at least one, not for all three.
    const std::string top_field = bl + "(?:CTRL_PTS" + bl + "=" + bl + "CTRL_PTS_DEF" + bl + integer + "|CTRL_NET" +
                                  bl + "=" + bl + "AUTO|CTRL_NET" + bl + "=" + bl + "CTRL_NET_DEF" + bl + integer +
                                  "|SETUP" + bl + "=" + bl + "NURBS_SETUP" + bl + integer + ")" + ws;
    const std::string top = ws + "NURBS_TOP" + bl + integer + bl + ":" + bl + "NURBS_2D" + ws + "(?:" + top_field +
                            ")+" + ws;
    // In a knot list, blanks are allowed before the first comma but not before later ones: "0.0 ,
    // 1.0" matches as a list of two, while "0.0, 0.0 , 1.0" does not.
    const std::string setup_field = bl + "(?:(?:RDIM|NCTRL|MCTRL|PDEG|QDEG)" + bl + "=" + bl + integer + ws +
                                    "|(?:UKNOT|VKNOT)" + bl + "=" + bl + real + bl + "(?:," + bl + real + ")*" + ws +
                                    ")";
    const std::string setup = ws + "NURBS_SETUP" + bl + integer + bl + ":" + bl + "NURBS_SETUP_2D" + ws + "(?:" +
                              setup_field + ")+" + ws;
    // An id followed by exactly four numbers, x, y, z and w, and closed by a line end.
    const std::string point_line = ws + "CTRLPT" + ws + integer + ws + real + ws + real + ws + real + ws + real + bl +
                                   "\\n";
    const std::string points = ws + "CTRL_PTS_DEF" + bl + integer + bl + "\\n" + ws + "(?:" + point_line + ")+" + ws;
    // regex_match has to consume the whole text, so anything before, between or after the three
    // blocks makes it fail. The order topology, setup, points is fixed.
    return std::regex_match(text, std::regex(top + setup + points));
}

// Reads the block back the way the reader builds a patch from it.
Nurbs2D* read_Back(const std::string& text) {
    // The comment lines go first, so the loop below meets lines with a keyword or empty ones. The
    // caller owns the patch that is returned.
    std::istringstream in(strip_Comments(text));
    std::map<std::string, int> ints;
    std::map<std::string, std::vector<double>> knots;
    std::vector<CtrlPt*> points;
    std::string line;
    // Five different negative values, so an id line that is absent cannot pass the comparisons at
    // the end by two defaults being equal.
    int top_id = -1, pts_ref = -2, setup_ref = -3, setup_id = -4, pts_id = -5;
    while (std::getline(in, line)) {
        // A new stream for each line keeps a failed extraction from affecting the lines that
        // follow.
        std::istringstream words(line);
        std::string key, eq, ref;
        words >> key;
        if (key == "NURBS_TOP") {
            words >> top_id;
        } else if (key == "CTRL_PTS") {
            // Skips the equals sign and the name of the referenced block, and then reads its
            // number.
            words >> eq >> ref >> pts_ref;
        } else if (key == "SETUP") {
            words >> eq >> ref >> setup_ref;
        } else if (key == "NURBS_SETUP") {
            // The writer puts a colon directly behind this number ("5:"); the integer extraction
            // stops in front of it.
            words >> setup_id;
        } else if (key == "CTRL_PTS_DEF") {
            words >> pts_id;
        } else if (key == "UKNOT" || key == "VKNOT") {
            // Commas become blanks, so the values can be read one after another until the line is
            // used up. Both knot lists go into one map under their keywords.
            std::string rest = line.substr(line.find('=') + 1);
            for (char& ch : rest)
                if (ch == ',') ch = ' ';
            std::istringstream values(rest);
            double v;
            while (values >> v) knots[key].push_back(v);
        } else if (key == "CTRLPT") {
            int id;
            double x, y, z, w;
            words >> id >> x >> y >> z >> w;
            points.push_back(new CtrlPt(id, x, y, z, w));
        } else if (!key.empty()) {
            // Handles the lines of the form KEY = integer, such as NCTRL or PDEG. CTRL_NET = AUTO
            // also ends up here; its word is no number, and the entry it leaves in the map is not
            // used.
            words >> eq >> ints[key];
        }
    }
    // The two references and the two block numbers must all carry the patch id, otherwise the
    // blocks would not belong together.
    EXPECT_EQ(top_id, pts_ref);
    EXPECT_EQ(top_id, setup_ref);
    EXPECT_EQ(top_id, setup_id);
    EXPECT_EQ(top_id, pts_id);
    // A keyword that did not occur yields 0 here, and the count check on the next line would then
    // report the mismatch.
    const int n = ints["NCTRL"], m = ints["MCTRL"];
    EXPECT_EQ(static_cast<int>(points.size()), (n + 1) * (m + 1));
    Nurbs2D::CtrlNet net(n + 1, std::vector<CtrlPt*>(m + 1, nullptr));
    std::size_t k = 0;
    // The points arrive in file order. For n = 1 the first two fill net[0][0] and net[1][0], and
    // the third goes to net[0][1]. `at` throws if the block has too few points, instead of reading
    // past the end.
    for (int j = 0; j <= m; ++j)  // AUTO: u index fastest
        for (int i = 0; i <= n; ++i) net[i][j] = points.at(k++);
    // The first brace holds the last u index, the u degree and the space dimension; the second
    // holds the last v index and the v degree.
    return new Nurbs2D(top_id, {n, ints["PDEG"], ints["RDIM"]}, {m, ints["QDEG"]}, knots["UKNOT"], knots["VKNOT"],
                       net);
}

}  // namespace

TEST(NurbsCurveScript, ExactLinesWithoutPointsOfInterest) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::unique_ptr<Nurbs1D> c(make_Curve(1, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {2, 4, 0, 1}}));
    // The second argument counts intervals, so 4 gives five parameter values. The extension .m is
    // added to the stem by the writer.
    c->write_Matlab_Script(dir + "/line", 4, NurbsVector(0));
    // The curve is (2u, 4u, 0), so u = 0.25 gives (0.5, 1, 0). Without points of interest the
    // arrays poi and grad are still written, but empty, and the script ends after its first
    // figure. The loop bound 2 is the number of control points.
    const std::string expected =
        script_Head() +
        "U_Vec = [ \t0.000000\t0.250000\t0.500000\t0.750000\t1.000000\t];\n"
        "% Curve points:\nCurve = [\n"
        "\t0.000000\t0.000000\t0.000000;\n"
        "\t0.500000\t1.000000\t0.000000;\n"
        "\t1.000000\t2.000000\t0.000000;\n"
        "\t1.500000\t3.000000\t0.000000;\n"
        "\t2.000000\t4.000000\t0.000000;\n"
        "];\n"
        "% Control polygon:\nCtrl = [\n"
        "\t0.000000\t\t0.000000\t\t0.000000\n"
        "\t2.000000\t\t4.000000\t\t0.000000\n"
        "];\n"
        "% Point of interest:\npoi = [\n];\ngrad = [\n];\n" +
        kHyphens + "\n%\tDATA SECTION\n" + kHyphens +
        "\nfigure(1);\nhold on;\nplot3(Curve(:,1),Curve(:,2),Curve(:,3),'-b');\n"
        "\tplot3(Ctrl(:,1),Ctrl(:,2),Ctrl(:,3),'-sk',\t'MarkerEdgeColor','k','MarkerFaceColor','g','MarkerSize',3);\n"
        "for i=1:2\n"
        "\ttext(Ctrl(i,1),Ctrl(i,2),Ctrl(i,3),['  P',num2str(i-1)]);\n"
        "end\nview(-45,30);\n" +
        kAxisLabels + "hold off\n";
    // The whole file is compared as one string, so tabs, semicolons and the final line end count
    // as well.
    EXPECT_EQ(read_File(dir + "/line.m"), expected);
}

TEST(NurbsCurveScript, PointsOfInterestAndKnotsNotStartingAtZero) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    // Knots from 2 to 3: sampling starts at the first knot.
    std::unique_ptr<Nurbs1D> c(make_Curve(1, 1, {2, 2, 3, 3}, {{0, 0, 0, 1}, {2, 4, 0, 1}}));
    c->write_Matlab_Script(dir + "/shifted", 2, vec({2.5}));
    const std::string text = read_File(dir + "/shifted.m");
    // Two intervals over [2, 3] give a step of 0.5. Sampling that began at 0 would leave the knot
    // range.
    EXPECT_NE(text.find("U_Vec = [ \t2.000000\t2.500000\t3.000000\t];\n"), std::string::npos);
    EXPECT_NE(text.find("Curve = [\n\t0.000000\t0.000000\t0.000000;\n\t1.000000\t2.000000\t0.000000;\n"
                        "\t2.000000\t4.000000\t0.000000;\n];\n"),
              std::string::npos);
    // The parameter 2.5 is the middle of the line, hence (1, 2, 0). The knot range has length 1,
    // so the derivative is the full difference of the end points, (2, 4, 0).
    EXPECT_NE(text.find("poi = [\n\t1.000000\t2.000000\t0.000000\n];\ngrad = [\n\t2.000000\t4.000000\t0.000000\n];\n"),
              std::string::npos);
    // A point of interest brings a second figure, which draws the derivative as a segment from poi
    // to poi + grad. The loop bound is the number of such points, here 1.
    const std::string tail =
        "hold off\nfigure(2);\nhold on;\nplot3(Curve(:,1),Curve(:,2),Curve(:,3),'-b');\nfor i=1:1\n"
        "\txDir_u = [ poi(i,1),poi(i,1)+grad(i,1)];\n"
        "\tyDir_u = [ poi(i,2),poi(i,2)+grad(i,2)];\n"
        "\tzDir_u = [ poi(i,3),poi(i,3)+grad(i,3)];\n"
        "\tplot3(xDir_u,yDir_u,zDir_u,'x-g');\n"
        "\ttext(xDir_u(2),yDir_u(2),zDir_u(2),'dCdu');\n"
        "end\nview(-45,30);\n" +
        kAxisLabels + "hold off;\n";
    // Fatal, because the sizes are unsigned: with a shorter text the subtraction below would wrap
    // around and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(NurbsSurfaceScript, ExactLinesWithAPointOfInterest) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Flat_Bilinear());
    // One row per point of interest, with u in the first column and v in the second.
    NurbsMatrix poi(1, 2);
    poi(0, 0) = 0.5;
    poi(0, 1) = 0.5;
    s->write_Matlab_Script(dir + "/patch", 2, poi);
    // In the mesh arrays a row belongs to one u and a column to one v: X_Coo changes from row to
    // row, Y_Coo from column to column. Each gradient row holds the derivatives in u and v, so
    // X_Grad is (2, 0) and Y_Grad is (0, 1). For the third figure the script solves J * (dz/dx,
    // dz/dy) = gradZ, which turns the parameter derivatives of z into slopes in x and y.
    const std::string expected =
        script_Head() +
        "U_Vec = [ \t0.000000\t0.500000\t1.000000\t];\n"
        "V_Vec = [ \t0.000000\t0.500000\t1.000000\t];\n"
        "% Surface mesh X:\nX_Coo = [\n"
        "\t0.000000\t\t0.000000\t\t0.000000\t;\n"
        "\t1.000000\t\t1.000000\t\t1.000000\t;\n"
        "\t2.000000\t\t2.000000\t\t2.000000\t;\n"
        "];\n"
        "% Surface mesh Y:\nY_Coo = [\n"
        "\t0.000000\t\t0.500000\t\t1.000000\t;\n"
        "\t0.000000\t\t0.500000\t\t1.000000\t;\n"
        "\t0.000000\t\t0.500000\t\t1.000000\t;\n"
        "];\n"
        "% Surface mesh Z:\nZ_Coo = [\n"
        "\t0.000000\t\t0.000000\t\t0.000000\t;\n"
        "\t0.000000\t\t0.000000\t\t0.000000\t;\n"
        "\t0.000000\t\t0.000000\t\t0.000000\t;\n"
        "];\n"
        "% Control mesh X:\nX_Ctrl = [\n\t0.000000\t\t0.000000\t;\n\t2.000000\t\t2.000000\t;\n];\n"
        "% Control mesh Y:\nY_Ctrl = [\n\t0.000000\t\t1.000000\t;\n\t0.000000\t\t1.000000\t;\n];\n"
        "% Control mesh Z:\nZ_Ctrl = [\n\t0.000000\t\t0.000000\t;\n\t0.000000\t\t0.000000\t;\n];\n"
        "% Point of interest X:\nX_Poi = [\n\t1.000000\t];\n"
        "% Point of interest Y:\nY_Poi = [\n\t0.500000\t];\n"
        "% Point of interest Z:\nZ_Poi = [\n\t0.000000\t];\n"
        "% Gradient at point of interest X:\nX_Grad = [\n\t2.000000\t0.000000;\n];\n"
        "% Gradient at point of interest Y:\nY_Grad = [\n\t0.000000\t1.000000;\n];\n"
        "% Gradient at point of interest Z:\nZ_Grad = [\n\t0.000000\t0.000000;\n];\n" +
        kHyphens + "\n%\tDATA SECTION\n" + kHyphens +
        "\nfigure(1);\nsurface(X_Coo,Y_Coo,Z_Coo);\nview(-45,30);\n" + kAxisLabels +
        "figure(2);\nhold on;\nmesh(X_Ctrl,Y_Ctrl,Z_Ctrl);\nfor i=1:2\n\tfor j=1:2\n"
        "\t\tplot3(X_Ctrl(i,j),Y_Ctrl(i,j),Z_Ctrl(i,j),'s','MarkerEdgeColor','k','MarkerFaceColor','g');\n"
        "\ttext(X_Ctrl(i,j),Y_Ctrl(i,j),Z_Ctrl(i,j),\t['  P',num2str(i-1),',',num2str(j-1)]);\n"
        "\tend\nend\nview(150,30);\n" +
        kAxisLabels +
        "hold off;\n"
        "figure(3);\nhold on;\nsurface(X_Coo,Y_Coo,Z_Coo);\nfor i=1:1\n"
        "\txDir_u = [ X_Poi(i),X_Poi(i)+X_Grad(i,1)];\n"
        "\tyDir_u = [ Y_Poi(i),Y_Poi(i)+Y_Grad(i,1)];\n"
        "\tzDir_u = [ Z_Poi(i),Z_Poi(i)+Z_Grad(i,1)];\n"
        "\txDir_v = [ X_Poi(i),X_Poi(i)+X_Grad(i,2)];\n"
        "\tyDir_v = [ Y_Poi(i),Y_Poi(i)+Y_Grad(i,2)];\n"
        "\tzDir_v = [ Z_Poi(i),Z_Poi(i)+Z_Grad(i,2)];\n"
        "\tplot3(xDir_u,yDir_u,zDir_u,'x-g','LineWidth',1.5);\n"
        "\ttext(xDir_u(2),yDir_u(2),zDir_u(2),'dSdu');\n"
        "\tplot3(xDir_v,yDir_v,zDir_v,'x-g','LineWidth',1.5);\n"
        "\ttext(xDir_v(2),yDir_v(2),zDir_v(2),'dSdv');\n"
        "end\nfor i=1:1\n"
        "\tJ = [\n\t\t X_Grad(i,1),Y_Grad(i,1);\n\t\t X_Grad(i,2),Y_Grad(i,2);\n\t];\n"
        "\tgradZ = [ Z_Grad(i,1);Z_Grad(i,2)];\n"
        "\tspatialDers = inv(J)*gradZ;\n"
        "\txDir_x = [ X_Poi(i),X_Poi(i)+1.00];\n"
        "\tyDir_x = [ Y_Poi(i),Y_Poi(i)];\n"
        "\tzDir_x = [ Z_Poi(i),Z_Poi(i)+spatialDers(1)];\n"
        "\txDir_y = [ X_Poi(i),X_Poi(i)];\n"
        "\tyDir_y = [ Y_Poi(i),Y_Poi(i)+1.0];\n"
        "\tzDir_y = [ Z_Poi(i),Z_Poi(i)+spatialDers(2)];\n"
        "\tplot3(xDir_x,yDir_x,zDir_x,'x-r','LineWidth',1.5);\n"
        "\ttext(xDir_x(2),yDir_x(2),zDir_x(2),'dzdx');\n"
        "\tplot3(xDir_y,yDir_y,zDir_y,'x-r','LineWidth',1.5);\n"
        "\ttext(xDir_y(2),yDir_y(2),zDir_y(2),'dzdy');\n"
        "end\nview(-45,30);\n" +
        kAxisLabels + "hold off;\n";
    EXPECT_EQ(read_File(dir + "/patch.m"), expected);
}

TEST(NurbsSurfaceScript, NoPointsOfInterestAndShiftedKnots) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    // The two ranges differ, [1, 2] in u and [-1, 0] in v, so a mix-up of the directions or a
    // start at 0 would show in the vectors below.
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Patch(4, 1, 1, {1, 1, 2, 2}, {-1, -1, 0, 0},
                                                      {{{0, 0, 0, 1}, {0, 1, 0, 1}}, {{2, 0, 0, 1}, {2, 1, 0, 1}}}));
    // A matrix with no rows but two columns stands for no points of interest. One interval per
    // direction samples just the two ends.
    s->write_Matlab_Script(dir + "/shifted", 1, NurbsMatrix(0, 2));
    const std::string text = read_File(dir + "/shifted.m");
    EXPECT_NE(text.find("U_Vec = [ \t1.000000\t2.000000\t];\nV_Vec = [ \t-1.000000\t0.000000\t];\n"),
              std::string::npos);
    EXPECT_NE(text.find("X_Poi = [\n];\n"), std::string::npos);
    EXPECT_NE(text.find("Z_Grad = [\n];\n"), std::string::npos);
    // Without points of interest the script ends with the control net of figure 2, and the third
    // figure is left out.
    const std::string tail = "\tend\nend\nview(150,30);\n" + kAxisLabels + "hold off;\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(NurbsWriterFiles, LongStemsAndFilesThatCannotBeOpenedEndTheRun) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    // A 2000-character stem of nested folders: the file takes its first 1023 characters.
    std::string stem = dir;
    while (stem.size() < 2000) stem += "/" + std::string(99, 'd');
    // The writer is expected to cut the stem to 1023 characters and then add the extension, so the
    // name to look for is worked out the same way. The folder is the part before the last slash
    // that survives the cut.
    const std::string kept = stem.substr(0, 1023);
    const std::string folder = kept.substr(0, kept.rfind('/'));
    // mkdir creates one level at a time, so each parent is made in turn. The search starts behind
    // the slash that follows the scratch folder, which already exists.
    for (std::size_t pos = folder.find('/', dir.size() + 1); pos != std::string::npos;
         pos = folder.find('/', pos + 1))
        mkdir(folder.substr(0, pos).c_str(), 0755);
    // The innermost folder has no slash after it, so the loop above does not reach it.
    mkdir(folder.c_str(), 0755);
    std::unique_ptr<Nurbs1D> c(make_Curve(1, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {2, 4, 0, 1}}));
    c->write_Matlab_Script(stem, 2, NurbsVector(0));
    EXPECT_TRUE(file_Exists(kept + ".m"));

    // A script or block that cannot be written ends the run, naming the file.
    const std::string missing = dir + "/no-such-folder/law";
    // The common end of the three messages: the system's text for a path whose folder does not
    // exist, and later the word Exit. The messages are matched as regular expressions, hence the
    // .* across the prefix of the second line.
    const std::string reason = "' could not be opened for writing: No such file or directory.\n.*Exit!";
    OLVEX_EXPECT_FATAL(c->write_Matlab_Script(missing, 2, NurbsVector(0)),
                       "Error in Nurbs1D::write_Matlab_Script:\n.*File '" + missing + ".m" + reason);
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Flat_Bilinear());
    OLVEX_EXPECT_FATAL(s->write_Matlab_Script(missing, 2, NurbsMatrix(0, 2)),
                       "Error in Nurbs2D::write_Matlab_Script:\n.*File '" + missing + ".m" + reason);
    // The block writer adds .txt to the stem, where the two script writers add .m.
    OLVEX_EXPECT_FATAL(s->write_Nurbs_Block(missing),
                       "Error in Nurbs2D::write_Nurbs_Block:\n.*File '" + missing + ".txt" + reason);
}

TEST(NurbsBlockWriter, ExactLinesOfTheBilinearPatch) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    std::unique_ptr<Nurbs2D> s(nurbs_test::make_Flat_Bilinear(5));
    // The id 5 given to the patch has to appear in four places: both block references and both
    // block numbers.
    s->write_Nurbs_Block(dir + "/patch");
    // One bang and 67 characters. Because the bang is in the first column, the reader drops these
    // lines whole.
    const std::string hashes = "!" + std::string(67, '#') + "\n";
    const std::string equals = "!" + std::string(67, '=') + "\n";
    // The points are listed with the u index fastest: the second line is the point at i = 1, j =
    // 0, which is (2, 0, 0). The id, the coordinates and the weight follow the keyword.
    const std::string expected = hashes + "!####                        NURBS-BLOCK                        ####\n" +
                                 hashes +
                                 "NURBS_TOP 5 : NURBS_2D\n"
                                 "CTRL_PTS = CTRL_PTS_DEF 5\n"
                                 "CTRL_NET = AUTO\n"
                                 "SETUP = NURBS_SETUP 5\n" +
                                 equals +
                                 "NURBS_SETUP 5: NURBS_SETUP_2D\n"
                                 " RDIM =  3\n"
                                 " NCTRL = 1\n"
                                 " MCTRL = 1\n"
                                 " PDEG =  1\n"
                                 " QDEG =  1\n"
                                 " UKNOT = 0.000000, 0.000000, 1.000000, 1.000000\n"
                                 " VKNOT = 0.000000, 0.000000, 1.000000, 1.000000\n" +
                                 equals +
                                 "CTRL_PTS_DEF 5\n"
                                 " CTRLPT  1  0.000000  0.000000  0.000000  1.000000\n"
                                 " CTRLPT  2  2.000000  0.000000  0.000000  1.000000\n"
                                 " CTRLPT  3  0.000000  1.000000  0.000000  1.000000\n"
                                 " CTRLPT  4  2.000000  1.000000  0.000000  1.000000\n";
    const std::string text = read_File(dir + "/patch.txt");
    EXPECT_EQ(text, expected);
    // The grammar knows no comments, so the separator lines have to be removed before the match.
    EXPECT_TRUE(matches_Nurbs_Grammar(strip_Comments(text)));
}

TEST(NurbsBlockWriter, GrammarCheckRefusesBrokenBlocks) {
    // The check itself: control-point lines without their block head, or a
    // blank before a later comma of a knot list, are not NURBS blocks.
    const std::string good =
        "NURBS_TOP 5 : NURBS_2D\nCTRL_PTS = CTRL_PTS_DEF 5\nCTRL_NET = AUTO\nSETUP = NURBS_SETUP 5\n"
        "NURBS_SETUP 5: NURBS_SETUP_2D\n RDIM =  3\n UKNOT = 0.0, 0.0, 1.0, 1.0\n"
        "CTRL_PTS_DEF 5\n CTRLPT  1  0.0  0.0  0.0  1.0\n";
    // The unchanged text must match first; otherwise the two refusals below would prove nothing.
    EXPECT_TRUE(matches_Nurbs_Grammar(good));
    std::string headless = good;
    // The search text includes the following CTRLPT line, so it finds the head of the point block
    // and not the earlier reference in CTRL_PTS = CTRL_PTS_DEF 5. Just the head line is erased.
    headless.erase(headless.find("CTRL_PTS_DEF 5\n CTRLPT"), std::string("CTRL_PTS_DEF 5\n").size());
    EXPECT_FALSE(matches_Nurbs_Grammar(headless));
    std::string blank_comma = good;
    // The first hit is the second and third knot of UKNOT. The list becomes "0.0, 0.0 , 1.0, 1.0",
    // with a blank before its second comma.
    blank_comma.replace(blank_comma.find("0.0, 1.0"), 8, "0.0 , 1.0");
    EXPECT_FALSE(matches_Nurbs_Grammar(blank_comma));
}

TEST(NurbsBlockWriter, RefinedRationalPatchReadsBackUnchanged) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    // Sets the shared counter above the id 12 of the design patch, so that the copy takes 31. The
    // block must carry this new id and not the one of the source.
    NurbsBasis::max_Id = 30;
    std::unique_ptr<Nurbs2D> design(nurbs_test::make_Rational_Patch(12));
    std::unique_ptr<Nurbs2D> refined(new Nurbs2D(*design));
    // The degree in u becomes 3 and N_Ctrl goes from 3 to 5. The inserted knots then raise N_Ctrl
    // to 6 and M_Ctrl from 2 to 3.
    refined->elevate_Degree(1, 0);
    refined->insert_Knots(vec({0.25}), vec({0.5}));
    refined->write_Nurbs_Block(dir + "/refined");
    const std::string text = read_File(dir + "/refined.txt");
    EXPECT_TRUE(matches_Nurbs_Grammar(strip_Comments(text)));
    EXPECT_NE(text.find("NURBS_TOP 31 : NURBS_2D\n"), std::string::npos);

    std::unique_ptr<Nurbs2D> back(read_Back(text));
    EXPECT_EQ(back->get_ID(), refined->get_ID());
    EXPECT_EQ(back->get_P_Deg(), 3);
    EXPECT_EQ(back->get_N_Ctrl(), refined->get_N_Ctrl());
    EXPECT_EQ(back->get_M_Ctrl(), refined->get_M_Ctrl());
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const NurbsVector a = back->eval_Surface_Point(i / 10.0, j / 10.0);
            const NurbsVector b = design->eval_Surface_Point(i / 10.0, j / 10.0);
            // The file holds six decimals, so each coordinate and weight can be off by about 5e-7,
            // which rules out a tighter bound. Comparing with the unrefined design checks
            // refinement, writing and reading in one go.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a(c), b(c), 1e-5);
        }
}
