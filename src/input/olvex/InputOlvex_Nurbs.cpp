// Grammar and actions of the NURBS blocks: control points, control nets,
// setups and topologies.
//
//   CTRL_PTS_DEF 1
//    CTRLPT 1  0.0 0.0 0.0 1.0
//    CTRLPT 2  1.0 0.0 0.0 1.0
//   CTRL_NET_DEF 1
//    CTRLNET 1 3 5
//    CTRLNET 2 4 6
//   NURBS_SETUP 1 : NURBS_SETUP_2D
//    RDIM = 3  NCTRL = 1  MCTRL = 2  PDEG = 1  QDEG = 2
//    UKNOT = 0.0, 0.0, 1.0, 1.0
//    VKNOT = 0.0, 0.0, 0.0, 1.0, 1.0, 1.0
//   NURBS_TOP 1 : NURBS_2D
//    CTRL_PTS = CTRL_PTS_DEF 1
//    CTRL_NET = CTRL_NET_DEF 1     (or CTRL_NET = AUTO: u index fastest)
//    SETUP = NURBS_SETUP 1
//
// NCTRL and MCTRL are the highest control-point indices in u and v. The
// numbers of a control-point line or a net row are separated by white space
// only; a knot list by commas with blanks (only the first value may have
// blanks before its comma). Points, nets and setups are collected in the
// reader-side maps; a topology assembles its curve or patch from them, so the
// four sections are read in this order over all input files. The control
// points belong to the registry: curves and patches only refer to them.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "input/InputBasis.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <map>
#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::count_Message;

// The block actions of this section (named in InputOlvex.h).
// NURBS blocks. One CTRLPT line of a
// CTRL_PTS_DEF block (block number in "ID"): registers the point under
// (point number, block number) and appends it to CtrlPt_Map.
struct InputOlvex::set_Nurbs_Ctrl_Pt {
    int* point_number;
    double* x;
    double* y;
    double* z;
    double* w;
    KeywordTables* tables;  // ints
    void operator()(const char* first, const char* last) const;
};

// One CTRLNET row of a CTRL_NET_DEF block: appends it to CtrlNet_Map
// (blocks of one ID join their rows in file order).
struct InputOlvex::set_Nurbs_Ctrl_Net {
    KeywordTables* tables;  // ints
    std::vector<int>* row;
    const char** block_first;  // where the row's block starts
    void operator()(const char* first, const char* last) const;
};

// One NURBS_SETUP block (dimension 0 curve, 1 surface): appends its
// parameter rows and knot vectors to the setup maps (keep_Nurbs_Setup).
struct InputOlvex::set_Nurbs_Setup {
    KeywordTables* tables;  // ints, real_lists
    int* dimension;
    void operator()(const char* first, const char* last) const;
};

// One NURBS_TOP block: builds the curve (Nurbs1D_Map) or the patch
// (Nurbs2D_Map and the registry) from its setup, points and net. The
// control points stay the registry's.
struct InputOlvex::set_Nurbs_Topology {
    KeywordTables* tables;  // ints, strings
    int* dimension;
    void operator()(const char* first, const char* last) const;
};

namespace {

// Constants the grammar assigns (the assign actor keeps a reference).
const int kCurve = 0;
const int kSurface = 1;

const char* const kTopologyHeading = "Error in InputOlvex::set_Nurbs_Topology:";

// A fault the block's own text makes: the heading, the block, the fault, "Exit!".
olvex_log::Lines topology_Block_Lines(int id, int dimension, const std::string& fault) {
    return {kTopologyHeading, "NURBS_TOP " + std::to_string(id) + (dimension == kCurve ? " : NURBS_1D" : " : NURBS_2D"),
            fault, "Exit!"};
}

// Where the CTRL_NET_DEF blocks of each ID start, in file order (the rows
// of one ID join across blocks). An ID's list starts afresh when CtrlNet_Map
// holds no row of it yet.
std::map<int, std::vector<const char*>>& net_Block_Starts() {
    static std::map<int, std::vector<const char*>> starts;
    return starts;
}

// The places of the joined CTRL_NET_DEF blocks: "<a>", "<a> and <b>",
// "<a>, <b> and <c>".
std::string net_Block_Places(int net_id) {
    const std::vector<const char*>& starts = net_Block_Starts()[net_id];
    std::string places;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (k > 0) places += k + 1 == starts.size() ? " and " : ", ";
        places += InputBasis::where_Is(starts[k]);
    }
    return places;
}

// A knot list: a real, blanks, then "," blanks and a real, repeated, then
// white space. Only the first real raises the count; every real is appended.
VRule knot_Field(const char* keyword, DoubleVectorTable& lists) {
    DoubleVectorTable::Entry& entry = lists[keyword];
    return blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks() >>
           real(then_List)[sp::increment_a(entry.count)][sp::push_back_a(entry.value)] >> blanks() >>
           *(sp::ch_p(',') >> blanks() >> real(then_List)[sp::push_back_a(entry.value)]) >> white_space();
}

}  // namespace

void InputOlvex::read_Ctrl_Points() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int point_number = 0;
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    set_Nurbs_Ctrl_Pt action{&point_number, &x, &y, &z, &w, &tables};

    const VRule ws = white_space();
    VRule point_line = (ws >> sp::str_p("CTRLPT") >> ws >> integer()[sp::assign_a(point_number)] >> ws >>
                        real(then_Real)[sp::assign_a(x)] >> ws >> real(then_Real)[sp::assign_a(y)] >> ws >>
                        real(then_Real)[sp::assign_a(z)] >> ws >> real(then_Line_End)[sp::assign_a(w)] >> blanks() >>
                        line_end())[action];
    VRule top = ws >> sp::str_p("CTRL_PTS_DEF") >> blanks() >> named(integer(), ints["ID"]) >> blanks() >>
                line_end() >> ws >> +point_line >> ws;

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Ctrl_Nets() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    std::vector<int> row;
    const char* block_first = nullptr;
    set_Nurbs_Ctrl_Net action{&tables, &row, &block_first};

    const VRule ws = white_space();
    VRule net_row = (blanks() >> sp::str_p("CTRLNET")[sp::clear_a(row)] >> ws >>
                     *(ws >> integer()[sp::push_back_a(row)]) >> blanks() >> line_end())[action];
    VRule top = ws >> sp::str_p("CTRL_NET_DEF")[mark_Start(block_first)] >> blanks() >>
                named(integer(), ints["ID"]) >> blanks() >> line_end() >> ws >> +net_row >> ws;

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Nurbs_Setups() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int dimension = 0;
    set_Nurbs_Setup action{&tables, &dimension};

    const VRule ws = white_space();
    VRule head = ws >> sp::str_p("NURBS_SETUP") >> blanks() >> named(integer(), ints["ID"]) >> blanks() >>
                 sp::ch_p(':') >> blanks();
    VRule curve = head >> sp::str_p("NURBS_SETUP_1D")[sp::assign_a(dimension, kCurve)] >> ws >>
                  +any_Of({int_Field("RDIM", ints), int_Field("NCTRL", ints), int_Field("PDEG", ints),
                           knot_Field("UKNOT", real_lists)}) >>
                  ws;
    VRule surface = head >> sp::str_p("NURBS_SETUP_2D")[sp::assign_a(dimension, kSurface)] >> ws >>
                    +any_Of({int_Field("RDIM", ints), int_Field("NCTRL", ints), int_Field("MCTRL", ints),
                             int_Field("PDEG", ints), int_Field("QDEG", ints), knot_Field("UKNOT", real_lists),
                             knot_Field("VKNOT", real_lists)}) >>
                    ws;
    VRule top = +((curve | surface)[action]);

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Nurbs_Topologies() {
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    int dimension = 0;
    set_Nurbs_Topology action{&tables, &dimension};

    const VRule ws = white_space();
    VRule head = ws >> sp::str_p("NURBS_TOP") >> blanks() >> named(integer(), ints["ID"]) >> blanks() >>
                 sp::ch_p(':') >> blanks();
    VRule points = reference_Field("CTRL_PTS", "CTRL_PTS_DEF", ints);
    VRule setup = reference_Field("SETUP", "NURBS_SETUP", ints);
    VRule auto_net = field("CTRL_NET", named(sp::str_p("AUTO"), strings["CTRL_NET"]));
    VRule net = reference_Field("CTRL_NET", "CTRL_NET_DEF", ints);
    VRule curve = head >> sp::str_p("NURBS_1D")[sp::assign_a(dimension, kCurve)] >> ws >>
                  +any_Of({points, setup}) >> ws;
    VRule surface = head >> sp::str_p("NURBS_2D")[sp::assign_a(dimension, kSurface)] >> ws >>
                    +any_Of({points, auto_net, net, setup}) >> ws;
    VRule top = +((curve | surface)[action]);

    record_Blocks(this, remaining_ranges, top);
}

// ---------------------------------------------------------------- actions

void InputOlvex::set_Nurbs_Ctrl_Pt::operator()(const char* first, const char*) const {
    const int block = tables->ints.value("ID");
    // A weight of zero divides by zero in every evaluation of the point; a
    // negative one is no NURBS weight.
    if (!(*w > 0.0)) {
        OLVEX_FAIL("InputOlvex::set_Nurbs_Ctrl_Pt", "Weight of CTRLPT %d in CTRL_PTS_DEF %d must be positive!",
                   *point_number, block);
    }
    CtrlPt* point = new CtrlPt(*point_number, *x, *y, *z, *w);
    // The registry keeps the point (a repeated pair ends the run there).
    model_input::note_Block(point, first, "Control point", "control point");
    InputBasis::get_Registry()->add_CtrlPt(point, block, true);
    CtrlPt_Map[block].push_back(point);
    rDebug("NURBS control points are parsed");
    tables->reset();
}

void InputOlvex::set_Nurbs_Ctrl_Net::operator()(const char*, const char*) const {
    const int block = tables->ints.value("ID");
    std::vector<const char*>& starts = net_Block_Starts()[block];
    if (!CtrlNet_Map.count(block)) starts.clear();
    if (starts.empty() || starts.back() != *block_first) starts.push_back(*block_first);
    CtrlNet_Map[block].push_back(*row);
    rDebug("NURBS 2D: NURBS control net has been successfully parsed");
    tables->reset();
}

void InputOlvex::set_Nurbs_Setup::operator()(const char* first, const char*) const {
    keep_Nurbs_Setup(tables->ints.value("ID"), *dimension,
                     {tables->ints.value("NCTRL"), tables->ints.value("PDEG"), tables->ints.value("RDIM")},
                     {tables->ints.value("MCTRL"), tables->ints.value("QDEG")}, tables->real_lists.value("UKNOT"),
                     tables->real_lists.value("VKNOT"), first);
    tables->reset();
}

void InputOlvex::keep_Nurbs_Setup(int id, int kind, const std::vector<int>& u_row, const std::vector<int>& v_row,
                                  const std::vector<double>& u_knots, const std::vector<double>& v_knots,
                                  const char* block_first) {
    if (kind != kCurve && kind != kSurface && kind != 2) {
        // Two fixed lines, with no heading above them.
        OLVEX_FAIL_LINES("NURBS parameter are not recognized!", " ");
    }
    if (kind == 2) {
        rDebug("NURBS 3D: Under construction");
        return;
    }
    // A later block of the ID appends its rows behind the earlier ones, and a
    // topology takes the leading rows: the earlier block is the one used. A
    // curve setup holds one parameter row, a surface setup two; blocks of
    // both kinds under one ID would mix their rows.
    std::vector<std::vector<int>>& rows = NurbsSetup_Degree_Map[id];
    const char* const kind_Names[] = {"NURBS_SETUP_1D", "NURBS_SETUP_2D"};
    // The kind of the first block of each ID (the row count cannot tell two
    // curve setups from one surface setup).
    static std::map<int, int> first_kinds;
    if (rows.empty()) {
        model_input::note_Block(&rows, block_first);
        first_kinds[id] = kind;
    } else {
        const int earlier_kind = first_kinds[id];
        if (earlier_kind != kind)
            OLVEX_FAIL_LINES("Error in InputOlvex::set_Nurbs_Setup:",
                             model_input::given_Twice("NURBS_SETUP", id, &rows, block_first) + ": a " +
                                 kind_Names[earlier_kind] + " block and a " + kind_Names[kind] +
                                 " block of one ID would mix their rows! Exit!");
        model_input::warn_Kept_Object("InputOlvex::set_Nurbs_Setup", "NURBS_SETUP", id, &rows, block_first);
    }
    std::vector<std::vector<double>>& knots = NurbsSetup_Knot_Map[id];
    rows.push_back(u_row);
    knots.push_back(u_knots);
    if (kind == kSurface) {
        rows.push_back(v_row);
        knots.push_back(v_knots);
        rDebug("NURBS 2D: NURBS surface setup has been successfully parsed");
    } else {
        rDebug("NURBS 1D: NURBS curve setup has been successfully parsed");
    }
}

void InputOlvex::set_Nurbs_Topology::operator()(const char* first, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    const int id = tables->ints.value("ID");
    // The fixed lines of a refusal, then the line naming the field whose ID
    // names no block of its kind.
    auto with_Field = [&](olvex_log::Lines lines, const char* key, const char* kind, int ref) {
        lines.push_back(model_input::missing_Field_Line(key, "NURBS_TOP", id, first, kind, ref));
        return lines;
    };

    if (*dimension == kCurve) {
        const int setup = tables->ints.value("SETUP");
        const int points_id = tables->ints.value("CTRL_PTS");
        auto setup_it = NurbsSetup_Degree_Map.find(setup);
        if (setup_it == NurbsSetup_Degree_Map.end() || setup_it->second.empty())
            OLVEX_FAIL_LINES(with_Field(
                topology_Block_Lines(id, kCurve, "NURBS_SETUP " + std::to_string(setup) + " does not exist"), "SETUP",
                "NURBS_SETUP", setup));
        auto points_it = CtrlPt_Map.find(points_id);
        if (points_it == CtrlPt_Map.end() || points_it->second.empty())
            OLVEX_FAIL_LINES(with_Field(
                topology_Block_Lines(id, kCurve, "CTRL_PTS_DEF " + std::to_string(points_id) + " does not exist"),
                "CTRL_PTS", "CTRL_PTS_DEF", points_id));
        if (Nurbs1D_Map.count(id))
            model_input::refuse_Repeated_With(
                {kTopologyHeading, "NURBS 1D: multiple NURBS topologies for one ID are available", " "}, "NURBS_TOP", id,
                Nurbs1D_Map[id], first);
        Nurbs1D* curve = new Nurbs1D(id, setup_it->second[0], NurbsSetup_Knot_Map[setup][0], points_it->second,
                                     false);
        model_input::keep_Block(Nurbs1D_Map, id, curve, first);
        rDebug("NURBS 1D: NURBS curve topology has been successfully parsed");
    } else if (*dimension == kSurface) {
        const int points_count = tables->ints.count("CTRL_PTS");
        if (points_count != 1)
            OLVEX_FAIL_LINES(kTopologyHeading, count_Message("Compulsory", "CTRL_PTS", points_count));
        const int points_id = tables->ints.value("CTRL_PTS");
        const int net_ints = tables->ints.count("CTRL_NET");
        const int net_strings = tables->strings.count("CTRL_NET");
        std::string net_mode;
        if (net_strings == 1 && net_ints == 0)
            net_mode = tables->strings.value("CTRL_NET");
        else if (net_strings == 0 && net_ints == 1)
            net_mode = "CTRL_NET_DEF";
        else
            OLVEX_FAIL_LINES(kTopologyHeading, "Variable 'CTRL_NET' has been defined " +
                                                   std::to_string(net_ints + net_strings) + " times");
        const int net_id = tables->ints.value("CTRL_NET");
        const int setup_count = tables->ints.count("SETUP");
        if (setup_count != 1) OLVEX_FAIL_LINES(kTopologyHeading, count_Message("Compulsory", "SETUP", setup_count));
        const int setup = tables->ints.value("SETUP");
        auto setup_it = NurbsSetup_Degree_Map.find(setup);
        if (setup_it == NurbsSetup_Degree_Map.end() || setup_it->second.empty())
            OLVEX_FAIL_LINES(with_Field({kTopologyHeading, "NURBS_SETUP " + std::to_string(setup) + " does not exist"},
                                        "SETUP", "NURBS_SETUP", setup));
        const std::vector<std::vector<int>>& rows = setup_it->second;
        if (rows.size() < 2)
            OLVEX_FAIL_LINES(
                topology_Block_Lines(id, kSurface,
                                     "NURBS_SETUP " + std::to_string(setup) +
                                         " is a curve setup (NURBS_SETUP_1D); a surface needs NURBS_SETUP_2D"));
        const int n = rows[0][0];
        const int m = rows[1][0];
        if (n < 0 || m < 0)
            OLVEX_FAIL_LINES(topology_Block_Lines(
                id, kSurface, "NCTRL and MCTRL of NURBS_SETUP " + std::to_string(setup) + " must not be negative"));
        const std::vector<std::vector<double>>& knots = NurbsSetup_Knot_Map[setup];
        auto points_it = CtrlPt_Map.find(points_id);
        const bool points_given = points_it != CtrlPt_Map.end() && !points_it->second.empty();
        const std::vector<CtrlPt*>& points = CtrlPt_Map[points_id];

        Nurbs2D::CtrlNet net(n + 1, std::vector<CtrlPt*>(m + 1, nullptr));
        if (net_mode == "AUTO") {
            if (points.size() != static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(m + 1)) {
                olvex_log::Lines lines{kTopologyHeading,
                                       "NURBS 2D: NCTRL or MCTRL in Input file and size of CTRL_PTS do not match "};
                if (!points_given) lines = with_Field(lines, "CTRL_PTS", "CTRL_PTS_DEF", points_id);
                OLVEX_FAIL_LINES(lines);
            }
            for (std::size_t k = 0; k < points.size(); ++k) net[k % (n + 1)][k / (n + 1)] = points[k];
        } else if (net_mode == "CTRL_NET_DEF") {
            const bool net_given = CtrlNet_Map.count(net_id) != 0;
            const std::vector<std::vector<int>>& net_rows = CtrlNet_Map[net_id];
            if (net_rows.size() != static_cast<std::size_t>(n + 1)) {
                olvex_log::Lines lines = {kTopologyHeading, "NURBS 2D: NCTRL in Input file and size of CTRL_NET_DEF " +
                                                                std::to_string(net_id) + " do not match "};
                if (!net_given) lines = with_Field(lines, "CTRL_NET", "CTRL_NET_DEF", net_id);
                // Blocks of one ID join their rows: say which blocks made the net.
                if (!net_rows.empty() && net_Block_Starts()[net_id].size() > 1)
                    lines.push_back("CTRL_NET_DEF " + std::to_string(net_id) + " joins the rows of its blocks at " +
                                    net_Block_Places(net_id) + " in file order: " + std::to_string(net_rows.size()) +
                                    " rows, NCTRL + 1 = " + std::to_string(n + 1) + " are needed! Exit!");
                OLVEX_FAIL_LINES(lines);
            }
            if (net_rows[0].size() != static_cast<std::size_t>(m + 1))
                OLVEX_FAIL_LINES(kTopologyHeading, "NURBS 2D: MCTRL in Input file and size of CTRL_NET_DEF " +
                                                       std::to_string(net_id) + " do not match");
            for (int i = 1; i <= n; ++i)
                if (net_rows[i].size() < static_cast<std::size_t>(m + 1))
                    OLVEX_FAIL_LINES(topology_Block_Lines(
                        id, kSurface,
                        "NURBS 2D: row " + std::to_string(i + 1) + " of CTRL_NET_DEF " + std::to_string(net_id) +
                            " holds " + std::to_string(net_rows[i].size()) +
                            " control points, MCTRL + 1 = " + std::to_string(m + 1) + " are needed"));
            // A point the rows name that the points block does not hold: the
            // registry's refusal, then the field that named the points block
            // (none is given) or the net (its rows name the point).
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= m; ++j) {
                    const int point = net_rows[i][j];
                    const std::string names =
                        points_given ? "CTRL_NET_DEF " + std::to_string(net_id) + ", whose rows name control point " +
                                           std::to_string(point) + ", which CTRL_PTS_DEF " +
                                           std::to_string(points_id) + " does not define"
                                     : "CTRL_PTS_DEF " + std::to_string(points_id) + ", which no block defines";
                    model_input::Reference ref(points_given ? "Field 'CTRL_NET'" : "Field 'CTRL_PTS'", "NURBS_TOP", id,
                                               first);
                    ref.names = names.c_str();
                    net[i][j] = registry->get_CtrlPt_Of_Id(point, points_id, true);
                }
        } else {
            OLVEX_FAIL_LINES(kTopologyHeading, "Unknown Keyword for Variable 'CTRL_NET'");
        }
        if (Nurbs2D_Map.count(id))
            model_input::refuse_Repeated_With(
                {kTopologyHeading, "NURBS 2D: multiple NURBS topologies for one ID are available", " "}, "NURBS_TOP", id,
                Nurbs2D_Map[id], first);
        Nurbs2D* patch = new Nurbs2D(id, rows[0], rows[1], knots[0], knots[1], net, false);
        model_input::keep_Block(Nurbs2D_Map, id, patch, first);
        registry->add_Nurbs2D(patch, true);
        rDebug("NURBS 2D: NURBS curve topology has been successfully parsed");
    } else if (*dimension == 2) {
        rError("%s", kTopologyHeading);
        rDebug("NURBS 3D: Under construction");
    } else {
        OLVEX_FAIL_LINES(kTopologyHeading, "NURBS Topology is not recognized!", " ");
    }
    tables->reset();
}
