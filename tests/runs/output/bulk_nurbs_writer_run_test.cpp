// Whole-program runs with NASTRAN and RHINO output blocks: the Nastran files
// of a generated plate read back by an independent 8-column field reader, the
// result switches, and the NURBS geometry of a design mesh read back through
// the program's NURBS blocks.

#include "unit/input/olvex/NurbsInputFixture.h"

#include "support/GidResults.h"
#include "support/InputText.h"
#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using olvex_test::RunResult;
using olvex_test::run_olvex_on;

namespace {

std::string example(const std::string& name) { return olvex_test::read_file(std::string(OLVEX_EXAMPLES) + "/" + name); }

bool has_Message(const std::vector<std::string>& messages, const std::string& m) {
    for (const std::string& s : messages)
        if (s == m) return true;
    return false;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// ---------------------------------------------------------------------------
// An independent reader of small-field bulk data, written from the format's
// rules: a card is named in columns 1-8 and holds its data in the eight
// 8-column fields of columns 9-72; a line whose first column is "+" or blank
// continues the card before it; "$" starts a comment line; INCLUDE names a
// file whose lines stand in its place.

struct Card {
    std::string name;
    std::vector<std::string> fields;  // the data fields, blanks trimmed
};

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void read_Bulk(const std::string& dir, const std::string& file, std::vector<Card>& cards, bool& in_bulk) {
    for (std::string line : olvex_test::split_lines(olvex_test::read_file(dir + "/" + file))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '$') continue;
        if (line.compare(0, 8, "INCLUDE ") == 0) {
            read_Bulk(dir, trim(line.substr(8)), cards, in_bulk);
            continue;
        }
        if (trim(line) == "BEGIN BULK") {
            in_bulk = true;
            continue;
        }
        if (trim(line) == "ENDDATA") {
            in_bulk = false;
            continue;
        }
        EXPECT_LE(line.size(), 72u) << "data past column 72: " << line;
        EXPECT_TRUE(in_bulk) << "card outside BEGIN BULK ... ENDDATA: " << line;
        const bool continuation = line[0] == '+' || line[0] == ' ';
        if (!continuation) cards.push_back(Card{trim(line.substr(0, 8)), {}});
        EXPECT_FALSE(cards.empty()) << line;
        if (cards.empty()) continue;
        for (std::size_t col = 8; col < line.size(); col += 8) cards.back().fields.push_back(trim(line.substr(col, 8)));
    }
}

// A real field: digits with a decimal point, an optional exponent, which may
// be written without "E" ("1.5-3"). `decimals` gets the digits after the point.
bool parse_Real(const std::string& field, double& value, int& decimals) {
    if (field.find('.') == std::string::npos) return false;
    std::string text = field;
    for (std::size_t k = 1; k < text.size(); ++k)
        if ((text[k] == '+' || text[k] == '-') && std::toupper(static_cast<unsigned char>(text[k - 1])) != 'E') {
            text.insert(k, "E");
            break;
        }
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    if (*stop != '\0') return false;
    const std::size_t point = text.find('.');
    const std::size_t end = text.find_first_of("Ee", point);
    decimals = static_cast<int>((end == std::string::npos ? text.size() : end) - point - 1);
    return true;
}

bool parse_Int(const std::string& field, int& value) {
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::atoi(field.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// A generated membrane plate: quadrilaterals, every third cell split into two
// triangles; coordinates negative, zero and positive, of several magnitudes.

struct Plate {
    std::map<int, std::vector<double>> nodes;
    std::map<int, std::pair<std::string, std::vector<int>>> elements;  // card, nodes
    std::string input;
};

Plate make_Plate(int nx, int ny) {
    Plate p;
    auto id = [&](int i, int j) { return 1000 + 7 * (j * (nx + 1) + i); };
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : NASTRAN\n  GEOM = 1\n"
         "PC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : MEMBRANE1\n  MAT = EL-MAT 1\n  THICKNESS = 0.1\n  SIG11 = 0.0  SIG22 = 0.0  SIG12 = 0.0\n"
         "  A_X = 1.0  A_Y = 0.0  A_Z = 0.0\n  B_X = 0.0  B_Y = 1.0  B_Z = 0.0\n  LAGRANGE = TOTAL\n"
         "EL-PART 2 NAME = plate\n"
         "ND-COOR\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const std::vector<double> x = {(i - 6) * 13.7131, (j - 5) * -0.311937, 0.0};
            p.nodes[id(i, j)] = x;
            s << "  NODE " << id(i, j) << " X " << x[0] << " Y " << x[1] << " Z " << x[2] << "\n";
        }
    s << "EL-TOP 1\n";
    int e = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            std::vector<std::vector<int>> cells;
            if ((i + j) % 3 == 0)
                cells = {{a, b, c}, {a, c, d}};
            else
                cells = {{a, b, c, d}};
            for (const std::vector<int>& cell : cells) {
                ++e;
                p.elements[e] = {cell.size() == 3 ? "CTRIA3" : "CQUAD4", cell};
                s << "  NEL " << e << " 2 1";
                for (int n : cell) s << " " << n;
                s << "\n";
            }
        }
    s << "BC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            s << "  NODE " << id(i, j) << (i == 0 ? " DISP_X" : "") << (i == 0 && j == 0 ? " DISP_Y" : "")
              << " DISP_Z\n";
    s << "LD-NODE 1 TYPE = FORCE\n";
    for (int j = 0; j <= ny; ++j) s << "  NODE " << id(nx, j) << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n";
    s << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    p.input = s.str();
    return p;
}

TEST(NastranRun, GeneratedPlateReadsBackThroughAnIndependentFieldReader) {
    const Plate plate = make_Plate(20, 16);
    ASSERT_GT(plate.elements.size(), 300u);
    const RunResult r = run_olvex_on(plate.input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;

    std::vector<Card> cards;
    bool in_bulk = false;
    read_Bulk(r.dir, "out.master.nas", cards, in_bulk);
    std::map<int, std::vector<double>> nodes;
    std::map<int, std::pair<std::string, std::vector<int>>> elements;
    for (const Card& card : cards) {
        int id = 0;
        ASSERT_GE(card.fields.size(), 2u) << card.name;
        ASSERT_TRUE(parse_Int(card.fields[0], id)) << card.name << " " << card.fields[0];
        if (card.name == "GRID") {
            ASSERT_EQ(card.fields.size(), 5u);
            EXPECT_EQ(card.fields[1], "");  // CP: the basic system
            auto expected = plate.nodes.find(id);
            ASSERT_NE(expected, plate.nodes.end()) << id;
            for (int k = 0; k < 3; ++k) {
                double value = 0.0;
                int decimals = 0;
                ASSERT_TRUE(parse_Real(card.fields[2 + k], value, decimals)) << "'" << card.fields[2 + k] << "'";
                EXPECT_NEAR(value, expected->second[k], 0.5 * std::pow(10.0, -decimals) + 1e-12)
                    << "node " << id << " coordinate " << k;
            }
            EXPECT_TRUE(nodes.emplace(id, std::vector<double>()).second) << "node twice: " << id;
        } else {
            int property = 0;
            ASSERT_TRUE(parse_Int(card.fields[1], property));
            EXPECT_EQ(property, 2);
            std::vector<int> connectivity;
            for (std::size_t k = 2; k < card.fields.size(); ++k) {
                int n = 0;
                ASSERT_TRUE(parse_Int(card.fields[k], n)) << card.fields[k];
                connectivity.push_back(n);
            }
            EXPECT_TRUE(elements.emplace(id, std::make_pair(card.name, connectivity)).second);
        }
    }
    EXPECT_EQ(nodes.size(), plate.nodes.size());
    EXPECT_EQ(elements, plate.elements);
}

TEST(NastranRun, MembraneExampleWritesMeshAndDisplacementFiles) {
    const RunResult r = run_olvex_on(example("membrane/membrane_nastran.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> master = {"$", "$  NASTRAN DATA FILE CREATED BY OLVEX ", "$", "BEGIN BULK", "$",
                                             "$", "$ Elements:", "INCLUDE out.elements.nas", "$", "$ Nodes:",
                                             "INCLUDE out.nodes.nas", "$", "ENDDATA"};
    EXPECT_EQ(olvex_test::split_lines(r.file("out.master.nas")), master);
    EXPECT_EQ(olvex_test::split_lines(r.file("out.elements.nas")),
              (std::vector<std::string>{"$", "$ CQUAD4   elements of property id 1",
                                        "CQUAD4         1       1       1       2       5       4",
                                        "CQUAD4         2       1       2       3       6       5"}));
    EXPECT_TRUE(has_Message(r.err_messages(), "OutputNastran::OutputNastran: displacement output not implemented yet!"))
        << r.out_err;
    // The displacements of the step, as GRID lines: u_x = 0.01 at the right
    // edge, u_y = -0.003 along the top.
    const std::vector<std::string> u = olvex_test::split_lines(r.file("out_Displacement_0.nas"));
    ASSERT_EQ(u.size(), 7u) << r.file("out_Displacement_0.nas");
    EXPECT_EQ(u[0], "$ PC-ANALYSIS 1 (STA_GEO_LIN): Displacement, step 0");
    // u_y at node 3 is zero up to rounding, which the exponent form now shows.
    EXPECT_EQ(u[3].substr(0, 32), "GRID           3        1.0000-2");
    double uy = 1.0;
    int decimals = 0;
    ASSERT_TRUE(parse_Real(trim(u[3].substr(32, 8)), uy, decimals)) << u[3];
    EXPECT_NEAR(uy, 0.0, 1e-12);
    EXPECT_EQ(u[6], "GRID           6        1.0000-2-3.000-3 0.00000");
}

TEST(NastranRun, StressOutputEndsTheRun) {
    const std::string input = replaced(example("membrane/membrane_nastran.dat"), "GEOM = 1  DISP = 1",
                                       "GEOM = 1  STRESS = 1");
    const RunResult r = run_olvex_on(input);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_TRUE(has_Message(r.err_messages(), "OutputNastran::OutputNastran: stress output not implemented yet!"));
    EXPECT_TRUE(has_Message(r.err_messages(), "Function OutputNastran::write_GP_Data() is not defined yet!"))
        << r.out_err;
    // The mesh was written before the stresses.
    EXPECT_NE(r.file("out.nodes.nas").find("GRID           6"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Result files of one run, a writer shared by two analyses, numbers that do
// not fit the fixed-point form.

namespace {

// The membrane example with its load case scaled by `fac` (u_x at node 3 =
// 0.01 fac), and with `extra` cases of factor 1, 2, ... solved after it.
std::string membrane(double fac, int extra, const std::string& output_fields = "GEOM = 1  DISP = 1") {
    std::string input = replaced(example("membrane/membrane_nastran.dat"), "GEOM = 1  DISP = 1", output_fields);
    std::ostringstream cases, list;
    list << "COMPCASE = LD-COM 1";
    for (int k = 1; k <= extra; ++k) {
        cases << "LD-COM " << 1 + k << "\n  TYPE = LD-NODE 1 FAC = " << k << ".0\n  TYPE = BC-DIRICHLET 1\n\n";
        list << ", " << 1 + k;
    }
    input = replaced(input, "TYPE = LD-NODE 1 FAC = 1.0", "TYPE = LD-NODE 1 FAC = " + std::to_string(fac));
    input = replaced(input, "EL-DOMAIN 1\n", cases.str() + "EL-DOMAIN 1\n");
    return replaced(input, "COMPCASE = LD-COM 1", list.str());
}

// The blocks of a displacement file: its "$" comment line, then node -> u.
std::vector<std::pair<std::string, std::map<int, std::vector<double>>>> result_Blocks(const std::string& text) {
    std::vector<std::pair<std::string, std::map<int, std::vector<double>>>> blocks;
    for (const std::string& line : olvex_test::split_lines(text)) {
        if (!line.empty() && line[0] == '$') {
            blocks.push_back({line, {}});
            continue;
        }
        EXPECT_FALSE(blocks.empty()) << "a line before the first comment line: " << line;
        if (blocks.empty()) continue;
        EXPECT_EQ(line.compare(0, 8, "GRID    "), 0) << line;
        int id = 0;
        EXPECT_TRUE(parse_Int(trim(line.substr(8, 8)), id)) << line;
        std::vector<double> u;
        for (std::size_t col = 24; col < line.size(); col += 8) {
            double v = 0.0;
            int decimals = 0;
            EXPECT_TRUE(parse_Real(trim(line.substr(col, 8)), v, decimals)) << line;
            u.push_back(v);
        }
        EXPECT_TRUE(blocks.back().second.emplace(id, u).second) << "node twice in a block: " << line;
    }
    return blocks;
}

// The shell command that runs olvex on first.dat in the scratch folder.
std::string first_Run(const std::string&) { return "'" + olvex_test::olvex_Binary() + "' first.dat >/dev/null 2>&1"; }

}  // namespace

// A run writes its own results: a second run in the folder of a first (which
// wrote steps 0 and 1) leaves in the file of step 0 only its own block; the
// file of step 1, which it does not write, stays as the first run left it.
// With APPEND = 1 the second run's block follows the first run's.
TEST(NastranRun, ResultFilesHoldTheResultsOfTheirRun) {
    struct Case {
        const char* output_fields;
        std::vector<double> step0;  // u_x at node 3 of each block of step 0, in file order
    };
    const Case cases[] = {{"GEOM = 1  DISP = 1", {0.01}}, {"GEOM = 1  DISP = 1  APPEND = 1", {0.03, 0.01}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output_fields);
        const RunResult r = olvex_test::run_olvex(
            {"second.dat"}, {{"first.dat", membrane(3.0, 1)}, {"second.dat", membrane(1.0, 0, c.output_fields)}}, 0,
            first_Run(""));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        const auto step0 = result_Blocks(r.file("out_Displacement_0.nas"));
        ASSERT_EQ(step0.size(), c.step0.size()) << r.file("out_Displacement_0.nas");
        for (std::size_t b = 0; b < step0.size(); ++b) {
            EXPECT_EQ(step0[b].first, "$ PC-ANALYSIS 1 (STA_GEO_LIN): Displacement, step 0");
            ASSERT_EQ(step0[b].second.size(), 6u);
            EXPECT_NEAR(step0[b].second.at(3)[0], c.step0[b], 1e-12);
        }
        const auto step1 = result_Blocks(r.file("out_Displacement_1.nas"));
        ASSERT_EQ(step1.size(), 1u);
        EXPECT_NEAR(step1[0].second.at(3)[0], 0.01, 1e-12);  // the first run's second case
    }
}

// Two analyses sharing one writer: every GRID and element card once in the
// bulk data, and each analysis's displacements found by the comment line
// ahead of its block.
TEST(NastranRun, AWriterSharedByTwoAnalysesWritesEachCardOnce) {
    std::string input = membrane(1.0, 1);
    input = replaced(input, "COMPCASE = LD-COM 1, 2", "COMPCASE = LD-COM 1");
    input = replaced(input, "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1",
                     "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n"
                     "  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n\n"
                     "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2");
    const RunResult r = run_olvex_on(input);
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    std::vector<Card> cards;
    bool in_bulk = false;
    read_Bulk(r.dir, "out.master.nas", cards, in_bulk);
    std::map<std::string, int> count;
    for (const Card& card : cards) ++count[card.name + " " + card.fields.at(0)];
    EXPECT_EQ(count.size(), 8u);  // 6 GRID, 2 CQUAD4
    for (const auto& entry : count) EXPECT_EQ(entry.second, 1) << entry.first;
    const auto blocks = result_Blocks(r.file("out_Displacement_0.nas"));
    ASSERT_EQ(blocks.size(), 2u) << r.file("out_Displacement_0.nas");
    EXPECT_EQ(blocks[0].first, "$ PC-ANALYSIS 1 (STA_GEO_LIN): Displacement, step 0");
    EXPECT_EQ(blocks[1].first, "$ PC-ANALYSIS 2 (STA_GEO_LIN): Displacement, step 0");
    EXPECT_NEAR(blocks[0].second.at(6)[0], 0.01, 1e-12);
    EXPECT_NEAR(blocks[1].second.at(6)[0], 0.01, 1e-12);  // LD-COM 2 has the factor 1 as well
    EXPECT_NEAR(blocks[1].second.at(6)[1], -0.003, 1e-12);
}

// Two writers of one kind, each named by one analysis: the first writes the
// files named from "out" as a single writer does, the second files of its
// own named from "out_PC-OUT-2"; no file holds a card twice or the other
// analysis's results. LD-COM 2 has the factor 2 (u_x = 0.02 at node 6).
TEST(NastranRun, TwoWritersOfOneKindWriteFilesOfTheirOwn) {
    const std::string second = "PC-OUT 2 : NASTRAN\n  GEOM = 1  DISP = 1\n\n";
    std::string nastran = membrane(1.0, 0);
    nastran = replaced(nastran, "EL-DOMAIN 1\n", "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 1\n\n"
                                                 "EL-DOMAIN 1\n");
    nastran = replaced(nastran, "PC-SOLVER 1 : SANDIA_LDL", second + "PC-SOLVER 1 : SANDIA_LDL");
    nastran = replaced(nastran, "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1",
                       "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 2\n"
                       "  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n\n"
                       "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2");
    const RunResult alone = run_olvex_on(example("membrane/membrane_nastran.dat"));
    ASSERT_EQ(alone.exit_status, 0) << alone.out_err;

    struct Case {
        const char* what;
        std::string input;
    };
    const Case cases[] = {
        {"NASTRAN and NASTRAN", nastran},
        // A GiD writer first keeps the names of the first Nastran writer:
        // the families name their files apart.
        {"GID, then NASTRAN and NASTRAN", replaced(nastran, second, second + "PC-OUT 3 : GID\n  GEOM = 1  DISP = 1\n\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(r.out_err.find("Error"), std::string::npos) << r.out_err;
        struct Writer {
            const char* stem;
            const char* analysis;
            double u6;
        };
        for (const Writer& w : {Writer{"out", "PC-ANALYSIS 1", 0.01}, Writer{"out_PC-OUT-2", "PC-ANALYSIS 2", 0.02}}) {
            SCOPED_TRACE(w.stem);
            std::vector<Card> cards;
            bool in_bulk = false;
            read_Bulk(r.dir, std::string(w.stem) + ".master.nas", cards, in_bulk);
            std::map<std::string, int> count;
            for (const Card& card : cards) ++count[card.name + " " + card.fields.at(0)];
            EXPECT_EQ(count.size(), 8u);  // 6 GRID, 2 CQUAD4
            for (const auto& entry : count) EXPECT_EQ(entry.second, 1) << entry.first;
            const auto blocks = result_Blocks(r.file(std::string(w.stem) + "_Displacement_0.nas"));
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(blocks[0].first, std::string("$ ") + w.analysis + " (STA_GEO_LIN): Displacement, step 0");
            EXPECT_NEAR(blocks[0].second.at(6)[0], w.u6, 1e-12);
        }
        // The first writer's files are those of the example run alone.
        for (const char* file : {"out.master.nas", "out.nodes.nas", "out.elements.nas"})
            EXPECT_EQ(r.file(file), alone.file(file)) << file;
        const std::string place_2 = "model.dat line " + std::to_string(olvex_test::line_Of(c.input, "PC-OUT 2 :"));
        const std::string place_1 = "model.dat line " + std::to_string(olvex_test::line_Of(c.input, "PC-OUT 1 :"));
        EXPECT_TRUE(has_Message(r.log_messages(), "PC-OUT 2 (" + place_2 +
                                                      ") writes its own files, named from \"out_PC-OUT-2\": PC-OUT 1 (" +
                                                      place_1 + ") already writes those named from \"out\"."))
            << r.out_log;
    }
}

// Two GiD writers: the mesh once in each mesh file, and each result file
// with the one analysis of its writer.
TEST(GidRun, TwoWritersOfOneKindWriteFilesOfTheirOwn) {
    std::string input = replaced(example("membrane/membrane_nastran.dat"), "PC-OUT 1 : NASTRAN", "PC-OUT 1 : GID");
    input = replaced(input, "EL-DOMAIN 1\n",
                     "LD-COM 2\n  TYPE = LD-NODE 1 FAC = 2.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n");
    input = replaced(input, "PC-SOLVER 1 : SANDIA_LDL",
                     "PC-OUT 2 : RHINO\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL");
    input = replaced(input, "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1",
                     "PC-ANALYSIS 2 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 2\n"
                     "  COMPCASE = LD-COM 2\n  DOMAIN = EL-DOMAIN 1\n\n"
                     "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 2");
    struct Case {
        const char* what;
        std::string input;
        const char* second_mesh;  // the second writer's mesh file
    };
    const Case cases[] = {
        {"GID and GID", replaced(input, "PC-OUT 2 : RHINO", "PC-OUT 2 : GID"), "out_PC-OUT-2.post.msh"},
        // A RHINO writer shares the GiD writer's result file name.
        {"GID and RHINO", input, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run_olvex_on(c.input);
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        struct Writer {
            std::string result;
            double u6;
        };
        for (const Writer& w : {Writer{"out.post.res", 0.01}, Writer{"out_PC-OUT-2.post.res", 0.02}}) {
            SCOPED_TRACE(w.result);
            const olvex_test::GidResults res = olvex_test::GidResults::parse(r.file(w.result));
            ASSERT_EQ(res.named("Displacement").size(), 1u) << r.file(w.result);
            EXPECT_NEAR(res.last("Displacement").node(6)[0], w.u6, 1e-12);
        }
        for (const char* mesh : {"out.post.msh", c.second_mesh}) {
            if (!mesh) continue;
            const std::string text = r.file(mesh);
            // Six nodes, each once in the one coordinates block.
            std::size_t blocks = 0;
            for (std::size_t at = text.find("Coordinates"); at != std::string::npos;
                 at = text.find("Coordinates", at + 1))
                if (text.compare(at, 15, "End Coordinates") != 0 && (at < 4 || text.compare(at - 4, 4, "End ") != 0))
                    ++blocks;
            EXPECT_EQ(blocks, 1u) << mesh << "\n" << text;
        }
    }
}

// A truss far from the origin (x = 1.5e6, y = -2.5e-7) stretched by 4e-6,
// read back by the field reader: every card valid (CROD for the truss),
// every node there, every number within 5e-5 of the model's (four digits
// for a negative number with an exponent).
TEST(NastranRun, EveryNumberKeepsItsDigitsAndTheTrussIsARod) {
    const std::map<int, std::vector<double>> nodes = {{1, {1.5e6, -2.5e-7, 0.0}}, {2, {1.5e6 + 1.0, -2.5e-7, 0.0}}};
    std::ostringstream s;
    s.precision(17);
    s << "PC-OUT 1 : NASTRAN\n  GEOM = 1  DISP = 1\n\nPC-SOLVER 1 : SANDIA_LDL\n\n"
      << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
      << "EL-PROP 1 : TRUSS1\n  AREA = 1.0  SIG11 = 0.0\n  MAT = EL-MAT 1\n  LAGRANGE = TOTAL\n\n"
      << "EL-PART 1 NAME = bar\n\nND-COOR\n";
    for (const auto& n : nodes)
        s << "  NODE " << n.first << " X " << n.second[0] << " Y " << n.second[1] << " Z " << n.second[2] << "\n";
    s << "\nEL-TOP 1\n  NEL 1 1 1 1 2\n\nBC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y DISP_Z\n"
      << "  NODE 2 DISP_Y DISP_Z\n\nLD-NODE 1 TYPE = FORCE\n  NODE 2 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.004\n\n"
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
      << "  DOMAIN = EL-DOMAIN 1\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    const RunResult r = run_olvex_on(s.str());
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    EXPECT_EQ(r.out_err.find("exceeds limit"), std::string::npos) << r.out_err;
    auto close = [](double got, double expected) {
        const double share = expected < 0.0 ? 5e-4 : 5e-5;
        return std::fabs(got - expected) <= share * std::fabs(expected) + 1e-12;
    };
    std::vector<Card> cards;
    bool in_bulk = false;
    read_Bulk(r.dir, "out.master.nas", cards, in_bulk);
    ASSERT_EQ(cards.size(), 3u);
    std::map<int, bool> seen;
    for (const Card& card : cards) {
        int id = 0;
        ASSERT_TRUE(parse_Int(card.fields.at(0), id));
        if (card.name == "CROD") {
            EXPECT_EQ(card.fields, (std::vector<std::string>{"1", "1", "1", "2"}));
            continue;
        }
        ASSERT_EQ(card.name, "GRID");
        ASSERT_EQ(card.fields.size(), 5u);
        seen[id] = true;
        for (int k = 0; k < 3; ++k) {
            double v = 0.0;
            int decimals = 0;
            ASSERT_TRUE(parse_Real(card.fields[2 + k], v, decimals)) << card.fields[2 + k];
            EXPECT_TRUE(close(v, nodes.at(id)[k])) << "node " << id << " '" << card.fields[2 + k] << "'";
        }
    }
    EXPECT_EQ(seen.size(), 2u);
    const auto blocks = result_Blocks(r.file("out_Displacement_0.nas"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(close(blocks[0].second.at(2)[0], 4e-6)) << r.file("out_Displacement_0.nas");
    EXPECT_TRUE(close(blocks[0].second.at(1)[0], 0.0));
}

// ---------------------------------------------------------------------------
// NURBS geometry of an interpolated design mesh (Quad1) on a skewed bilinear
// design patch, refined 4 x 3, read back through the NURBS blocks.

// The design patch: corners P1 (u = 0, v = 0), P2 (1, 0), P3 (0, 1), P4 (1, 1).
const double kCorners[4][3] = {{0.0, 0.0, 0.0}, {4.0, 0.3, 0.0}, {0.2, 2.0, 0.0}, {4.1, 2.3, 0.0}};

double bilinear(double u, double v, int k) {
    return (1 - u) * (1 - v) * kCorners[0][k] + u * (1 - v) * kCorners[1][k] + (1 - u) * v * kCorners[2][k] +
           u * v * kCorners[3][k];
}

std::string design_Input(const std::string& output_fields) {
    std::ostringstream s;
    s << "PC-OUT 1 : RHINO\n  GEOM = 1  DISP = 1" << output_fields << "\n"
      << "PC-SOLVER 1 : SANDIA_LDL\n"
         "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.3  DENS = 0.0\n"
         "EL-PROP 1 : QUAD1\n  MODE = PSTRESS  THICKNESS = 0.1  MAT = EL-MAT 1  INT_TYPE_QUAD = FULL\n"
         "EL-PART 1 NAME = plate\n"
         "DE-COOR\n";
    for (int c = 0; c < 4; ++c)
        s << "  DE-NODE " << c + 1 << "  " << kCorners[c][0] << " " << kCorners[c][1] << " " << kCorners[c][2] << "\n";
    s << "DE-ELTOP\n  DE-EL 1  1 1  DE-NODES 1 2 3 4\n"
         "DE-REFINEMENT\n  DE-EL 1 ru = 4 rv = 3\n"
         "BC-DIRICHLET 1 : SPC-ZERO\n  NODE 1 DISP_X DISP_Y\n  NODE 6 DISP_X\n  NODE 11 DISP_X\n  NODE 16 DISP_X\n"
         "LD-NODE 1 TYPE = FORCE\n"
         "  NODE 5 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n  NODE 20 D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = 0.1\n"
         "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n"
         "EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n"
         "PC-ANALYSIS 1 : STA_GEO_LIN\n  SOLVER = PC-SOLVER 1\n  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n"
         "  DOMAIN = EL-DOMAIN 1\n"
         "PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

class RhinoRun : public NurbsInputTest {
protected:
    // Runs the design model, reads its geometry file back and compares the
    // patch with the interpolated mesh: control points on the design patch
    // at u = i/4, v = j/3, IDs 1 + i + 5 j, uniform degree-1 knots.
    void check_Round_Trip(const std::string& output_fields, double tolerance) {
        const RunResult r = run_olvex_on(design_Input(output_fields));
        ASSERT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_EQ(olvex_test::split_lines(r.file("out.post.res")).at(0), "Rhino Post Results File 1.0");
        const std::string geometry = r.file("out.georhino.txt");
        ASSERT_FALSE(geometry.empty());
        InputOlvex* reader = read_Nurbs(geometry);
        olvex_test::LogCapture log;
        reader->check_For_Complete_Parse();
        EXPECT_TRUE(log.messages("error").empty()) << geometry;
        ASSERT_EQ(InputOlvex::Nurbs2D_Map.size(), 1u);
        const Nurbs2D* patch = InputOlvex::Nurbs2D_Map.begin()->second;
        ASSERT_EQ(patch->get_N_Ctrl(), 4);
        ASSERT_EQ(patch->get_M_Ctrl(), 3);
        EXPECT_EQ(patch->get_P_Deg(), 1);
        EXPECT_EQ(patch->get_Q_Deg(), 1);
        const NurbsVector U = patch->get_Knot_Vector_U(), V = patch->get_Knot_Vector_V();
        EXPECT_EQ(std::vector<double>(U.begin(), U.end()), (std::vector<double>{0, 0, 0.25, 0.5, 0.75, 1, 1}));
        ASSERT_EQ(V.size(), 6u);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(V(k), std::min(1.0, std::max(0.0, (k - 1) / 3.0)), tolerance);
        const Nurbs2D::CtrlNet net = patch->get_Ctrl_Net();
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 3; ++j) {
                EXPECT_EQ(net[i][j]->get_ID(), 1 + i + 5 * j);
                EXPECT_EQ(net[i][j]->w, 1.0);
                const double x[3] = {net[i][j]->x, net[i][j]->y, net[i][j]->z};
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(x[k], bilinear(i / 4.0, j / 3.0, k), tolerance * 5) << i << " " << j << " " << k;
            }
        // The mesh patch reproduces the bilinear design patch.
        for (int a = 0; a <= 10; ++a)
            for (int b = 0; b <= 10; ++b) {
                const NurbsVector S = patch->eval_Surface_Point(a / 10.0, b / 10.0);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(S(k), bilinear(a / 10.0, b / 10.0, k), tolerance * 5);
            }
    }
};

TEST_F(RhinoRun, DesignMeshGeometryReadsBackAtPrecision16) { check_Round_Trip("  PREC = 16", 1e-14); }

TEST_F(RhinoRun, DesignMeshGeometryReadsBackAtTheDefaultPrecision) { check_Round_Trip("", 1e-8); }

TEST(RhinoExample, DesignPlateWritesItsPatchAndResults) {
    const RunResult r = run_olvex_on(example("design_plate/design_plate_rhino.dat"));
    ASSERT_EQ(r.exit_status, 0) << r.out_err;
    const std::vector<std::string> geometry = olvex_test::split_lines(r.file("out.georhino.txt"));
    ASSERT_EQ(geometry.size(), 18u + 15u);
    EXPECT_EQ(geometry[10], " NCTRL = 4");
    EXPECT_EQ(geometry[11], " MCTRL = 2");
    EXPECT_EQ(geometry[18], " CTRLPT  1  0.00000000e+00  0.00000000e+00  0.00000000e+00  1.00000000e+00");
    EXPECT_EQ(geometry[32], " CTRLPT  15  4.00000000e+00  2.00000000e+00  0.00000000e+00  1.00000000e+00");
    EXPECT_EQ(olvex_test::split_lines(r.file("out.post.res")).at(0), "Rhino Post Results File 1.0");
}

}  // namespace
