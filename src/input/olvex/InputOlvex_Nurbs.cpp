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
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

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

// One CTRLNET row of a CTRL_NET_DEF block: appends it to CtrlNet_Map.
struct InputOlvex::set_Nurbs_Ctrl_Net {
    KeywordTables* tables;  // ints
    std::vector<int>* row;
    void operator()(const char* first, const char* last) const;
};

// One NURBS_SETUP block (dimension 0 curve, 1 surface): appends its
// parameter rows and knot vectors to the setup maps.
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
    set_Nurbs_Ctrl_Net action{&tables, &row};

    const VRule ws = white_space();
    VRule net_row = (blanks() >> sp::str_p("CTRLNET")[sp::clear_a(row)] >> ws >>
                     *(ws >> integer()[sp::push_back_a(row)]) >> blanks() >> line_end())[action];
    VRule top = ws >> sp::str_p("CTRL_NET_DEF") >> blanks() >> named(integer(), ints["ID"]) >> blanks() >>
                line_end() >> ws >> +net_row >> ws;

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
    VRule curve = head >> sp::str_p("NURBS_1D")[sp::assign_a(dimension, kCurve)] >> ws >> +any_Of({points, setup}) >>
                  ws;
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
    CtrlNet_Map[block].push_back(*row);
    rDebug("NURBS 2D: NURBS control net has been successfully parsed");
    tables->reset();
}

void InputOlvex::set_Nurbs_Setup::operator()(const char*, const char*) const {
    const int id = tables->ints.value("ID");
    const std::vector<int> u_row = {tables->ints.value("NCTRL"), tables->ints.value("PDEG"),
                                    tables->ints.value("RDIM")};
    if (*dimension == kCurve) {
        NurbsSetup_Degree_Map[id].push_back(u_row);
        NurbsSetup_Knot_Map[id].push_back(tables->real_lists.value("UKNOT"));
        rDebug("NURBS 1D: NURBS curve setup has been successfully parsed");
    } else if (*dimension == kSurface) {
        NurbsSetup_Degree_Map[id].push_back(u_row);
        NurbsSetup_Degree_Map[id].push_back({tables->ints.value("MCTRL"), tables->ints.value("QDEG")});
        NurbsSetup_Knot_Map[id].push_back(tables->real_lists.value("UKNOT"));
        NurbsSetup_Knot_Map[id].push_back(tables->real_lists.value("VKNOT"));
        rDebug("NURBS 2D: NURBS surface setup has been successfully parsed");
    } else if (*dimension == 2) {
        rDebug("NURBS 3D: Under construction");
    } else {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Nurbs_Setup:", "NURBS parameter are not recognized!", " ");
    }
    tables->reset();
}

void InputOlvex::set_Nurbs_Topology::operator()(const char* first, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    const int id = tables->ints.value("ID");

    if (*dimension == kCurve) {
        const int setup = tables->ints.value("SETUP");
        const int points_id = tables->ints.value("CTRL_PTS");
        auto setup_it = NurbsSetup_Degree_Map.find(setup);
        if (setup_it == NurbsSetup_Degree_Map.end() || setup_it->second.empty())
            OLVEX_FAIL_LINES(
                topology_Block_Lines(id, kCurve, "NURBS_SETUP " + std::to_string(setup) + " does not exist"));
        auto points_it = CtrlPt_Map.find(points_id);
        if (points_it == CtrlPt_Map.end() || points_it->second.empty())
            OLVEX_FAIL_LINES(
                topology_Block_Lines(id, kCurve, "CTRL_PTS_DEF " + std::to_string(points_id) + " does not exist"));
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
            OLVEX_FAIL_LINES(kTopologyHeading, "NURBS_SETUP " + std::to_string(setup) + " does not exist");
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
        const std::vector<CtrlPt*>& points = CtrlPt_Map[points_id];

        Nurbs2D::CtrlNet net(n + 1, std::vector<CtrlPt*>(m + 1, nullptr));
        if (net_mode == "AUTO") {
            if (points.size() != static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(m + 1))
                OLVEX_FAIL_LINES(kTopologyHeading,
                                 "NURBS 2D: NCTRL or MCTRL in Input file and size of CTRL_PTS do not match ");
            for (std::size_t k = 0; k < points.size(); ++k) net[k % (n + 1)][k / (n + 1)] = points[k];
        } else if (net_mode == "CTRL_NET_DEF") {
            const std::vector<std::vector<int>>& net_rows = CtrlNet_Map[net_id];
            if (net_rows.size() != static_cast<std::size_t>(n + 1))
                OLVEX_FAIL_LINES(kTopologyHeading, "NURBS 2D: NCTRL in Input file and size of CTRL_NET_DEF " +
                                                       std::to_string(net_id) + " do not match ");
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
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= m; ++j) net[i][j] = registry->get_CtrlPt_Of_Id(net_rows[i][j], points_id, true);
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
