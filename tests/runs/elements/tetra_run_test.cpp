// Whole-program runs with solid stresses: the cantilever brick 100 x 10 x 10
// of 20 x 2 x 2 hexahedra, and the same brick with every hexahedron cut into
// six 4-node tetrahedra (E 210000, nu 0.3, tip load 100 along z), against
// CalculiX 2.20 on the identical meshes (C3D8 and C3D4). The CalculiX inputs
// (*.inp) and what it printed (*.ccx_results.txt) are kept in tests/data;
// the meshes were written by benchmarks/gen_hexa_brick.py.

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;

namespace {

std::string data(const std::string& name) { return olvex_test::read_file(olvex_test::test_data("data/" + name)); }

// Matches by substring, so an expected text may be just a fragment of a logged message; an empty
// list of messages gives false.
bool logged(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

using Values = std::map<int, std::vector<double>>;  // element -> one value per Gauss point

// The Gauss-point results of a GiD result file: result name -> Gauss-point
// set -> element -> values.
std::map<std::string, std::map<std::string, Values>> gauss_Point_Results(const std::string& text) {
    std::map<std::string, std::map<std::string, Values>> out;
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(text);
    for (const olvex_test::GidResult& block : gid.all()) {
        // Blocks with vectors or with values at nodes, such as the displacements, are passed over,
        // because each entry of Values holds plain numbers per Gauss point.
        if (block.type != "Scalar" || block.location != "OnGaussPoints") continue;
        // The entry is created on first use and appended to afterwards: a second block with the
        // same name and set, as from a further step, would lengthen the lists of its elements and
        // not replace them.
        Values& values = out[block.name][block.gauss_points];
        // Values keep the order of the rows in the block, so index p of an element's list is its
        // p-th Gauss point. The hexahedron test pairs this index with the p-th natural coordinate
        // of the set.
        for (const auto& element : block.elements)
            for (const std::vector<double>& point : element.second)
                if (point.size() == 1) values[element.first].push_back(point[0]);
    }
    return out;
}

// Displacements of the first displacement block.
std::map<int, std::array<double, 3>> displacements(const std::string& text) {
    std::map<int, std::array<double, 3>> u;
    const olvex_test::GidResults results = olvex_test::GidResults::parse(text);
    // Without results the map stays empty, and front() is not called on an empty list; the
    // callers' at() then throws for the first node they look up.
    if (results.all().empty()) return u;
    // The block is picked by its position and not by its name, so the displacements have to come
    // first in the result file.
    const olvex_test::GidResult& first = results.all().front();
    for (const auto& row : first.nodes)
        if (row.second.size() >= 3) u[row.first] = first.node(row.first);
    return u;
}

// A table CalculiX printed after the line holding `title`: the leading
// integers as key (one or two), then the numbers.
std::map<std::pair<int, int>, std::vector<double>> ccx_Table(const std::string& text, const std::string& title,
                                                             int keys) {
    // Reading starts after the first line that contains `title` and ends at the first line without
    // a leading number once rows have been stored, so tables further down do not mix in.
    std::map<std::pair<int, int>, std::vector<double>> out;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.find(title) != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::istringstream fields(line);
        std::vector<double> v;
        double x;
        while (fields >> x) v.push_back(x);
        // CalculiX sets blank lines around its tables. One before the first row is skipped, while
        // one after a row ends the table; the content of `out` tells the two apart.
        if (v.empty()) {
            if (!out.empty()) break;
            continue;
        }
        // With keys = 2 a row "3 5 sxx ..." is stored under {3, 5}; with keys = 1 the second part
        // is 0, so a displacement row of node 7 is found under {7, 0}. A row needs at least `keys`
        // numbers.
        const std::pair<int, int> key(static_cast<int>(v[0]), keys == 2 ? static_cast<int>(v[1]) : 0);
        out[key] = std::vector<double>(v.begin() + keys, v.end());
    }
    return out;
}

// Node coordinates and element node lists of an input file.
struct Mesh {
    // Node lists keep the order of the input line, which the shape functions of the hexahedron
    // test rely on: entry a belongs to corner a.
    std::map<int, std::array<double, 3>> nodes;
    std::map<int, std::vector<int>> elements;
};
// Takes the text handed to the program, so the coordinates computed in the test rest on the mesh
// that was run. Lines of other kinds are ignored.
Mesh read_Mesh(const std::string& input) {
    Mesh mesh;
    std::istringstream in(input);
    std::string line;
    std::smatch m;
    // The " X " right after the ID separates coordinate lines from others that begin with NODE,
    // such as "NODE 1 DISP_X" of a support or "NODE 9 D1 = 1.0" of a load.
    std::regex node(R"(^\s*NODE (\d+) X (\S+) Y (\S+) Z (\S+))");
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, node)) {
            mesh.nodes[std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        } else if (line.find("  NEL ") == 0) {
            // The prefix "  NEL " has six characters. "  NEL 2 2 2 2 3 7 9" leaves ID 2, part 2,
            // property 2 and the nodes 2, 3, 7, 9.
            std::istringstream fields(line.substr(6));
            int id, part, prop, n;
            // Part and property are read only to move past them; otherwise they would head the
            // node list.
            fields >> id >> part >> prop;
            while (fields >> n) mesh.elements[id].push_back(n);
        }
    }
    return mesh;
}

// The components "Sig X" ... "Tau YZ" in CalculiX's order sxx, syy, szz, sxy, sxz, syz.
const char* const kComponents[6] = {"Sig X", "Sig Y", "Sig Z", "Tau XY", "Tau XZ", "Tau YZ"};

// The largest magnitude over all components and points sets the absolute part of the stress
// tolerances, which stresses near zero need.
double max_Abs_Stress(const std::map<std::pair<int, int>, std::vector<double>>& ccx) {
    double m = 0.0;
    for (const auto& row : ccx)
        for (double v : row.second) m = std::max(m, std::fabs(v));
    return m;
}

}  // namespace

TEST(SolidRun, HexahedronStressesAtTheGaussPointsMatchCalculix) {
    // Only the stress output is added to the model; PREC = 12 stays, so that rounding in the
    // result file remains far below the relative tolerance of 1e-6.
    const std::string input = olvex_test::replaced_once(olvex_test::model_text("brick_hexa8.dat"),
                                                        "DISP = 1  PREC = 12", "DISP = 1  STRESS = 1  PREC = 12");
    const RunResult run = olvex_test::run_olvex_on(input);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string res = run.file("out.post.res");
    // Not const, because the lookups below use operator[]. A missing result name gives an empty
    // map there, and the following at() throws.
    auto results = gauss_Point_Results(res);
    const std::string ccx_text = data("hexa/brick_stress_c3d8.ccx_results.txt");
    const auto ccx_s = ccx_Table(ccx_text, "stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz)", 2);
    const auto ccx_x = ccx_Table(ccx_text, "global coordinates (elem, integ.pnt.,x,y,z)", 2);
    // 80 elements with 8 points each give 640 rows, in the stress table as in the coordinate
    // table.
    ASSERT_EQ(ccx_s.size(), 640u);
    ASSERT_EQ(ccx_x.size(), 640u);
    const double smax = max_Abs_Stress(ccx_s);

    // Olvex's points: the natural coordinates of its Gauss-point set, mapped
    // through the trilinear element; each is matched to the CalculiX point
    // of the same element at the same place.
    std::vector<std::array<double, 3>> natural;
    for (const std::vector<double>& point : olvex_test::GidResults::parse(res).natural_coordinates("Hexahedra8"))
        if (point.size() >= 3) natural.push_back({point[0], point[1], point[2]});
    ASSERT_EQ(natural.size(), 8u);
    const Mesh mesh = read_Mesh(input);
    ASSERT_EQ(mesh.elements.size(), 80u);
    // Signs of the natural coordinates in the order of the element's node list: the four corners
    // of the lower face, then the four above them.
    static const double corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    int compared = 0;
    for (const auto& element : mesh.elements) {
        const int e = element.first;
        for (size_t p = 0; p < 8; ++p) {
            std::array<double, 3> x = {0, 0, 0};
            for (int a = 0; a < 8; ++a) {
                // N = (1 + r r_a)(1 + s s_a)(1 + t t_a) / 8. For a point with all three
                // coordinates -0.57735, corner 0 gets 1.57735^3 / 8 = 0.491 and the opposite
                // corner 6 gets 0.42265^3 / 8 = 0.009; the eight weights add up to 1.
                double N = 0.125;
                for (int k = 0; k < 3; ++k) N *= 1.0 + natural[p][static_cast<size_t>(k)] * corner[a][k];
                for (int k = 0; k < 3; ++k) x[static_cast<size_t>(k)] += N * mesh.nodes.at(element.second[static_cast<size_t>(a)])[static_cast<size_t>(k)];
            }
            // CalculiX counts its points from 1, so 0 can stand for no match.
            int match = 0;
            for (int q = 1; q <= 8; ++q) {
                const std::vector<double>& c = ccx_x.at({e, q});
                // The elements are cubes of side 5 (100 / 20 and 10 / 2), so neighbouring points
                // of the 2 x 2 x 2 rule lie 5 x 0.57735 = 2.89 apart. The bound of 1e-5 allows for
                // printed digits and cannot accept two points.
                if (std::fabs(c[0] - x[0]) + std::fabs(c[1] - x[1]) + std::fabs(c[2] - x[2]) < 1e-5) match = q;
            }
            // Must stop the test here, since the key {e, 0} does not exist in the stress table.
            ASSERT_GT(match, 0) << "element " << e << " point " << p;
            const std::vector<double>& s = ccx_s.at({e, match});
            for (int k = 0; k < 6; ++k) {
                const double olvex = results[kComponents[k]]["Hexahedra8"].at(e).at(p);
                EXPECT_NEAR(olvex, s[static_cast<size_t>(k)], 1e-6 * std::fabs(s[static_cast<size_t>(k)]) + 1e-9 * smax)
                    << kComponents[k] << " element " << e << " point " << p;
                ++compared;
            }
        }
    }
    // Guards against a loop that compares too little: 80 elements x 8 points x 6 components =
    // 3840.
    EXPECT_EQ(compared, 80 * 8 * 6);
}

TEST(SolidRun, TetrahedronBrickMatchesCalculix) {
    const RunResult run = olvex_test::run_olvex_on(data("tetra/brick_tetra4.dat"));
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string ccx_text = data("tetra/brick_c3d4.ccx_results.txt");
    // Tip displacements.
    const auto ccx_u = ccx_Table(ccx_text, "displacements (vx,vy,vz) for set NTIP", 1);
    // The tip face of 2 x 2 elements has 3 x 3 = 9 nodes.
    ASSERT_EQ(ccx_u.size(), 9u);
    const auto u = displacements(run.file("out.post.res"));
    for (const auto& row : ccx_u)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(u.at(row.first.first)[k], row.second[k], 1e-6 * std::fabs(row.second[k]) + 1e-9)
                << "node " << row.first.first << " direction " << k;
    // Element stresses (one point each).
    const auto ccx_s = ccx_Table(ccx_text, "stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz)", 2);
    // 80 hexahedra cut into six tetrahedra each give 480 elements. With one point per element, the
    // element number alone identifies a row.
    ASSERT_EQ(ccx_s.size(), 480u);
    const double smax = max_Abs_Stress(ccx_s);
    auto results = gauss_Point_Results(run.file("out.post.res"));
    for (int k = 0; k < 6; ++k) {
        const Values& values = results[kComponents[k]]["Tetrahedra1"];
        ASSERT_EQ(values.size(), 480u) << kComponents[k];
        for (const auto& row : ccx_s) {
            const double ccx = row.second[static_cast<size_t>(k)];
            EXPECT_NEAR(values.at(row.first.first).at(0), ccx, 1e-6 * std::fabs(ccx) + 1e-9 * smax)
                << kComponents[k] << " element " << row.first.first;
        }
    }
}

namespace {

// A unit cube of one REDUCED hexahedron (element 1, part 1) and a
// tetrahedron on its face x = 1 (element 2, part 2), the apex pulled along
// x. Only the shared corner 7 and the apex move: the one-point hexahedron
// would have hourglass modes with more nodes free.
std::string mixed_Model(const std::string& tetra_nodes = "2 3 7 9", const std::string& extra_load = "") {
    // A non-empty `extra_load` has to define LD-ELEM 2, because the load combination then refers
    // to that ID. `tetra_nodes` is inserted unchecked as the node list of element 2, so a caller
    // can also pass a list the program must refuse.
    return "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1  STRESS = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
           "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 1.0\n\n"
           "EL-PROP 1 : SOLIDHEXA1\n  INT_TYPE_HEXA = REDUCED\n  MAT = EL-MAT 1\n  EAS = 0\n\n"
           "EL-PROP 2 : SOLIDTETRA1\n  INT_TYPE_TETRA = FULL\n  MAT = EL-MAT 1\n\n"
           "EL-PART 1 NAME = block\n\nEL-PART 2 NAME = tip\n\nND-COOR\n"
           "  NODE 1 X 0.0 Y 0.0 Z 0.0\n  NODE 2 X 1.0 Y 0.0 Z 0.0\n  NODE 3 X 1.0 Y 1.0 Z 0.0\n"
           "  NODE 4 X 0.0 Y 1.0 Z 0.0\n  NODE 5 X 0.0 Y 0.0 Z 1.0\n  NODE 6 X 1.0 Y 0.0 Z 1.0\n"
           "  NODE 7 X 1.0 Y 1.0 Z 1.0\n  NODE 8 X 0.0 Y 1.0 Z 1.0\n  NODE 9 X 1.5 Y 0.5 Z 0.5\n\n"
           "EL-TOP 1\n  NEL 1 1 1 1 2 3 4 5 6 7 8\n  NEL 2 2 2 " +
           tetra_nodes +
           "\n\nBC-DIRICHLET 1 : SPC-ZERO\n"
           "  NODE 1 DISP_X DISP_Y DISP_Z\n  NODE 2 DISP_X DISP_Y DISP_Z\n  NODE 3 DISP_X DISP_Y DISP_Z\n"
           "  NODE 4 DISP_X DISP_Y DISP_Z\n  NODE 5 DISP_X DISP_Y DISP_Z\n  NODE 6 DISP_X DISP_Y DISP_Z\n"
           "  NODE 8 DISP_X DISP_Y DISP_Z\n\n"
           "LD-NODE 1 TYPE = FORCE\n  NODE 9 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 1.0\n\n" +
           extra_load + "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n" +
           (extra_load.empty() ? "" : "  TYPE = LD-ELEM 2 FAC = 1.0\n") +
           "\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\nPC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n"
           "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n"
           "  MASTERJOB = PC-ANALYSIS 1\n";
}

}  // namespace

TEST(SolidRun, MixedModelListsEachElementUnderItsOwnGaussPointSet) {
    const RunResult run = olvex_test::run_olvex_on(mixed_Model());
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    const std::string res = run.file("out.post.res");
    const olvex_test::GidResults gid = olvex_test::GidResults::parse(res);
    // rfind with position 0 tests for a prefix: it returns 0 only if the header starts with this
    // text.
    EXPECT_EQ(gid.point_set_header("Hexahedra1").rfind("GaussPoints  \"Hexahedra1\" ElemType Hexahedra", 0), 0u) << res;
    EXPECT_EQ(gid.point_set_header("Tetrahedra1").rfind("GaussPoints  \"Tetrahedra1\" ElemType Tetrahedra", 0), 0u);
    auto results = gauss_Point_Results(res);
    for (const char* name : {"Sig X", "Tau XY", "von Mises"}) {
        SCOPED_TRACE(name);
        // Counted before the two lookups below, since operator[] would insert a missing set and
        // hide its absence from the count.
        ASSERT_EQ(results[name].size(), 2u);
        const Values& hexa = results[name]["Hexahedra1"];
        const Values& tetra = results[name]["Tetrahedra1"];
        ASSERT_EQ(hexa.size(), 1u);
        ASSERT_EQ(tetra.size(), 1u);
        EXPECT_EQ(hexa.begin()->first, 1);
        EXPECT_EQ(tetra.begin()->first, 2);
        EXPECT_EQ(hexa.at(1).size(), 1u);
        EXPECT_EQ(tetra.at(2).size(), 1u);
    }
    // Both elements are strained, and differently.
    const double hexa = results["von Mises"]["Hexahedra1"].at(1).at(0);
    const double tetra = results["von Mises"]["Tetrahedra1"].at(2).at(0);
    EXPECT_GT(hexa, 1e-3);
    EXPECT_GT(tetra, 1e-3);
    // Equal values would suggest that one element's stress was written for both.
    EXPECT_GT(std::fabs(hexa - tetra), 1e-3);
}

TEST(SolidRun, BadTetrahedronInputEndsTheRunWithItsMessage) {
    // Both loads carry the ID LD-ELEM 2 that mixed_Model combines, and name part 2, the part of
    // the tetrahedron.
    const std::string pres = "LD-ELEM 2 PART = 2\n  TYPE = PRES D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n\n";
    const std::string snow = "LD-ELEM 2 PART = 2\n  TYPE = SNOW D1 = 0.0 D2 = 0.0 D3 = -1.0 VAL = 1.0\n\n";
    // In the mirrored case, nodes 3 and 7 change places. From node 2 the edges of the regular
    // order are (0, 1, 0), (0, 1, 1) and (0.5, 0.5, 0.5), with determinant 0.5 and volume 0.5 / 6
    // = 0.0833333; the swap turns the sign.
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> errors;
    } cases[] = {
        {"mirrored", mixed_Model("2 7 3 9"),
         {"Error in ElementSolidTetra1::calc_Geo_Lin_Stiff:", "Element 2: signed volume -0.0833333 is not positive.",
          "The element is degenerate or its node order is mirrored. Exit!"}},
        // Node 9 is a corner and an edge node of the same ten-node element:
        // refused when read.
        {"ten nodes", mixed_Model("2 3 7 9 1 4 5 6 8 9"),
         {"Error in InputOlvex::set_Element:",
          "Element 2 (block EL-TOP 1): node 9 appears more than once in its node list! Exit!"}},
        {"pressure", mixed_Model("2 3 7 9", pres), {"ElementTetra: Function calc_Load_Pres not implemented."}},
        {"snow", mixed_Model("2 3 7 9", snow), {"ElementTetra: Function calc_Load_Snow not implemented."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = olvex_test::run_olvex_on(c.input);
        // EXPECT and not ASSERT, so that the messages are still checked, and the output shown, if
        // the status differs.
        EXPECT_EQ(run.exit_status, 255);
        for (const std::string& e : c.errors) EXPECT_TRUE(logged(run.err_messages(), e)) << e << "\n" << run.out_err;
    }
}

TEST(SolidRun, TetraBlockExampleMatchesCalculix) {
    const std::string example = olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/tetra_block/tetra_block.dat");
    // An example that yields no text ends the test here and is not reported as a failed run.
    ASSERT_FALSE(example.empty());
    const RunResult run = olvex_test::run_olvex_on(example);
    ASSERT_EQ(run.exit_status, 0) << run.out_err;
    // The example is the tetrahedron brick with the default precision of the
    // GiD file (6 digits): agreement to 5 digits.
    const std::string ccx_text = data("tetra/brick_c3d4.ccx_results.txt");
    // Only z, the direction of the load, is compared, with a purely relative bound; components
    // close to zero would need an absolute part as well.
    const auto u = displacements(run.file("out.post.res"));
    for (const auto& row : ccx_Table(ccx_text, "displacements (vx,vy,vz) for set NTIP", 1))
        EXPECT_NEAR(u.at(row.first.first)[2], row.second[2], 1e-5 * std::fabs(row.second[2]));
    auto results = gauss_Point_Results(run.file("out.post.res"));
    const auto ccx_s = ccx_Table(ccx_text, "stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz)", 2);
    const double smax = max_Abs_Stress(ccx_s);
    for (const auto& row : ccx_s)
        EXPECT_NEAR(results["Sig X"]["Tetrahedra1"].at(row.first.first).at(0), row.second[0], 1e-5 * smax);
    // The CalculiX table holds the six components but no von Mises stress, so only the presence of
    // a value for each of the 480 elements is checked.
    EXPECT_EQ(results["von Mises"]["Tetrahedra1"].size(), 480u);
}
