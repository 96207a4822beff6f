// Grammar and actions of the design blocks: design nodes, design elements
// and their refinement.
//
//   DE-COOR
//     DE-NODE 1  0.0 0.0 0.0
//     DE-NODE 2  4.0 0.0 0.0
//   DE-ELTOP
//     DE-EL 1  1 1  DE-NODES 1 2 3 4     (element, part, property, four design nodes)
//     DE-EL 2  1 2  NURBS_TOP 5          (or a NURBS_TOP patch; "NURBS_TOP" may be left out)
//   DE-REFINEMENT
//     DE-EL 1  ru = 4  rv = 2
//     DE-EL 2  dp = 1  dq = 1  ru = < 0.25, 0.5 >  rv = 3
//
// A DE-ELTOP block reads every design-element line that follows its header
// in the same text range; only the header, the lines it reads and blank lines
// count as accepted, so any other text must be accepted by its own section.
// The fields of a refinement line come in the order dp, dq, ru, rv; ru and rv
// are a count of equal parts (its fraction cut off) or a list of knots in
// angle brackets. A refinement block ends at its first blank line.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Design blocks. One DE-NODE line: its
// coordinates into DesignNode_Map, replacing an earlier entry.
struct InputOlvex::set_Design_Node {
    int* node_id;
    double* x;
    double* y;
    double* z;
    void operator()(const char* first, const char* last) const;
};

// One design-element line of a DE-ELTOP block: builds the design element
// on the NURBS_TOP patch, or (topology -1) on a bilinear patch through
// its four design nodes, and adds it to the design control, to
// DesignElement_Map and to the registry.
struct InputOlvex::set_Design_Element {
    DesignControl* design;
    int* element_id;
    int* part_id;
    int* property_id;
    int* topology_id;
    std::vector<int>* node_ids;
    void operator()(const char* first, const char* last) const;
};

// One refinement line of a DE-REFINEMENT block: one refinement step of
// the registered design element.
struct InputOlvex::set_Design_Refinement {
    DesignControl* design;
    int* element_id;
    int* dp;
    int* dq;
    std::vector<double>* ru_knots;
    std::vector<double>* rv_knots;
    int* ru;
    int* rv;
    void operator()(const char* first, const char* last) const;
};

namespace {

// Constants the grammar assigns (the assign actor keeps a reference).
const int kNone = -1;
const int kZero = 0;

// A count: a real stored as an int with its fraction cut off (held inside
// the int range).
struct assign_truncated {
    int* target;
    void operator()(double value) const {
        const double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        *target = value <= low ? std::numeric_limits<int>::min()
                               : value >= high ? std::numeric_limits<int>::max() : static_cast<int>(value);
    }
};

const char* const kElementHeading = "Error in InputOlvex::set_Design_Element";
const char* const kDesignNodeHeading = "Error in InputOlvex::set_Design_Element:";

}  // namespace

void InputOlvex::read_Design_Nodes() {
    int node_id = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    set_Design_Node action{&node_id, &x, &y, &z};

    const Rule ws = white_space();
    Rule node_line = (ws >> sp::str_p("DE-NODE") >> ws >> integer()[sp::assign_a(node_id)] >> ws >>
                      real(then_Real)[sp::assign_a(x)] >> ws >> real(then_Real)[sp::assign_a(y)] >> ws >>
                      real(then_Line_End)[sp::assign_a(z)] >> blanks() >> line_end())[action];
    Rule top = ws >> sp::str_p("DE-COOR") >> blanks() >> line_end() >> *node_line >> ws;

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Design_Elements(DesignControl* design) {
    int element_id = 0, part_id = 0, property_id = 0, topology_id = kNone;
    std::vector<int> node_ids;
    set_Design_Element action{design, &element_id, &part_id, &property_id, &topology_id, &node_ids};

    // The part, the property and a bare patch number stand by their place on
    // the line: a value that is no integer is refused under that field's name.
    Rule patch = blanks() >> *sp::str_p("NURBS_TOP") >> blanks() >> integer("NURBS_TOP")[sp::assign_a(topology_id)];
    Rule node_list = blanks() >> *sp::str_p("DE-NODES") >> blanks() >> *(blanks() >> integer()[sp::push_back_a(node_ids)]);
    Rule element_line = (blanks() >> sp::str_p("DE-EL")[sp::clear_a(node_ids)][sp::assign_a(topology_id, kNone)] >>
                         blanks() >> integer()[sp::assign_a(element_id)] >> blanks() >>
                         integer("EL-PART")[sp::assign_a(part_id)] >> blanks() >>
                         integer("EL-PROP")[sp::assign_a(property_id)] >>
                         (patch | (blanks() >> other_Kind("NURBS_TOP", {"NURBS_TOP", "DE-NODES"})) | node_list) >>
                         blanks() >> line_end())[action];
    // (A run of blank lines is crossed once, however often the header is tried in it.)
    WhiteSpaceCache cache;
    Rule header = cached_White_Space(cache) >> sp::str_p("DE-ELTOP") >> blanks() >> *line_end();

    // After a header every following line of the range is tried as a
    // design-element line; headers, those lines and blank lines are recorded,
    // every other line is left to its own section.
    add_parsed_block record{this};
    for (const TextRange& range : remaining_ranges) {
        bool inside = false;
        const char* pos = range.first;
        while (pos < range.last) {
            sp::parse_info<const char*> info = sp::parse(pos, range.last, header);
            if (!info.hit && inside) info = sp::parse(pos, range.last, element_line);
            if (info.hit && info.stop > pos) {
                record(pos, info.stop);
                inside = true;
                pos = info.stop;
                continue;
            }
            const char* next = next_Line(pos, range.last, false);
            if (!next) break;
            if (inside && is_Blank_Line(pos, next)) record(pos, next);
            pos = next;
        }
    }
}

void InputOlvex::read_Design_Refinement(DesignControl* design) {
    int element_id = 0, dp = 0, dq = 0, ru = kNone, rv = kNone;
    std::vector<double> ru_knots, rv_knots;
    set_Design_Refinement action{design, &element_id, &dp, &dq, &ru_knots, &rv_knots, &ru, &rv};

    auto knot_list = [](std::vector<double>& knots) {
        return VRule(blanks() >> sp::ch_p('<') >> blanks() >> real(Then{false, ",>"})[sp::push_back_a(knots)] >>
                     *(blanks() >> sp::ch_p(',') >> blanks() >> real(Then{false, ",>"})[sp::push_back_a(knots)]) >>
                     blanks() >> sp::ch_p('>'));
    };
    auto assignment = [](const char* keyword) {
        return VRule(blanks() >> sp::str_p(keyword) >> blanks() >> sp::ch_p('=') >> blanks());
    };
    const VRule u_knots = knot_list(ru_knots), v_knots = knot_list(rv_knots);
    Rule u_count = blanks() >> real(then_Before("rv"))[assign_truncated{&ru}];
    Rule v_count = blanks() >> real(then_Line_End)[assign_truncated{&rv}];
    const VRule dp_field = assignment("dp"), dq_field = assignment("dq"), ru_field = assignment("ru"),
                rv_field = assignment("rv");
    Rule refinement_line =
        (blanks() >>
         sp::str_p("DE-EL")[sp::clear_a(ru_knots)][sp::clear_a(rv_knots)][sp::assign_a(ru, kNone)]
                           [sp::assign_a(rv, kNone)][sp::assign_a(dp, kZero)][sp::assign_a(dq, kZero)] >>
         blanks() >> integer()[sp::assign_a(element_id)] >> !(dp_field >> integer()[sp::assign_a(dp)]) >>
         !(dq_field >> integer()[sp::assign_a(dq)]) >> !(ru_field >> !(u_knots | u_count)) >>
         !(rv_field >> !(v_knots | v_count)) >> blanks() >> line_end())[action];
    Rule top = white_space() >> sp::str_p("DE-REFINEMENT") >> white_space() >> *line_end() >> *refinement_line >>
               white_space();

    record_Blocks(this, remaining_ranges, top);
}

// ---------------------------------------------------------------- actions

void InputOlvex::set_Design_Node::operator()(const char* first, const char*) const {
    // A later line of a node number replaces its coordinates, with a warning.
    auto earlier = DesignNode_Map.find(*node_id);
    if (earlier != DesignNode_Map.end())
        model_input::warn_Replaced_Object("InputOlvex::set_Design_Node", "DE-NODE", *node_id, &earlier->second, first,
                                          "line");
    std::vector<double>& coordinates = DesignNode_Map[*node_id];
    coordinates = {*x, *y, *z};
    model_input::note_Block(&coordinates, first);
}

void InputOlvex::set_Design_Element::operator()(const char* first, const char*) const {
    GlobalObjectManager* registry = InputBasis::get_Registry();

    // The material that the property's block named, from the reader's
    // material map as for element records (the registry keeps only the
    // isotropic ones); an absent one ends the run with the registry's message.
    auto link = PropertyMaterial_Map.find(*property_id);
    const int material_id = link != PropertyMaterial_Map.end() ? link->second : 0;
    auto found = Material_Map.find(material_id);
    MaterialBasis* material = nullptr;
    Part* part = nullptr;
    PropertyBasis* property = nullptr;
    {
        // A property that names a missing material: its MAT field is at
        // fault, named as for the elements of the finite-element model.
        const char* property_head =
            link != PropertyMaterial_Map.end() ? InputBasis::find_Block_Head("EL-PROP", *property_id) : nullptr;
        model_input::Reference ref(property_head ? "Field 'MAT'" : "The property's material",
                                   property_head ? "EL-PROP" : "DE-EL", property_head ? *property_id : *element_id,
                                   property_head ? property_head : first);
        material = found != Material_Map.end() && found->second ? found->second
                                                                : registry->get_Material_Of_Id(material_id, true);
    }
    {
        model_input::Reference ref("The part field", "DE-EL", *element_id, first);
        part = registry->get_Part_Of_Id(*part_id, true);
    }
    PartNaming_Map[*part_id].push_back({"The part field", "DE-EL", *element_id, first, false});
    PropertyNaming_Map[*property_id].push_back({"The property field", "DE-EL", *element_id, first, false});
    {
        model_input::Reference ref("The property field", "DE-EL", *element_id, first);
        property = registry->get_PropertyBasis_Of_Id(*property_id, true);
    }

    Nurbs2D* patch = nullptr;
    if (*topology_id == kNone) {
        if (node_ids->size() != 4) OLVEX_FAIL_LINES(kElementHeading, "Designelement must have 4 DE-NODES!");
        // The first two nodes span u at v = 0, the last two at v = 1.
        Nurbs2D::CtrlNet net(2, std::vector<CtrlPt*>(2, nullptr));
        for (int k = 0; k < 4; ++k) {
            const int node = (*node_ids)[static_cast<std::size_t>(k)];
            auto coords = DesignNode_Map.find(node);
            if (coords == DesignNode_Map.end() || coords->second.size() < 3) {
                model_input::Reference ref("The DE-NODES field", "DE-EL", *element_id, first);
                OLVEX_FAIL_LINES(kElementHeading, "DE-NODE " + std::to_string(node) + " in DE-COOR is not defined",
                                 model_input::missing_Reference_Line("DE-NODE", node));
            }
            const std::vector<double>& c = coords->second;
            net[static_cast<std::size_t>(k % 2)][static_cast<std::size_t>(k / 2)] =
                new CtrlPt(k + 1, c[0], c[1], c[2], 1.0);
        }
        patch = new Nurbs2D(NurbsBasis::max_Id + 1, {1, 1, 3}, {1, 1}, {0.0, 0.0, 1.0, 1.0}, {0.0, 0.0, 1.0, 1.0},
                            net);
    } else {
        model_input::Reference ref("The NURBS_TOP field", "DE-EL", *element_id, first);
        patch = registry->get_Nurbs2D_Of_Id(*topology_id, true);
    }

    // A control point far out gives the patch's elements matrices that
    // overflow: the shells multiply up to eight lengths (metrics, their
    // determinant, curvatures), which stay finite only below
    // DBL_MAX^(1/8) = 1.3e38. The solver would then refuse a refined node
    // of the patch, the same whichever point is at fault: the point is
    // named here instead.
    {
        const double largest = std::pow(std::numeric_limits<double>::max(), 0.125);
        const Nurbs2D::CtrlNet net = patch->get_Ctrl_Net();
        for (std::size_t i = 0; i < net.size(); ++i)
            for (std::size_t j = 0; j < net[i].size(); ++j) {
                const CtrlPt* point = net[i][j];
                if (!point) continue;
                const double coordinates[3] = {point->x, point->y, point->z};
                for (int c = 0; c < 3; ++c) {
                    if (std::fabs(coordinates[c]) <= largest) continue;
                    // The DE-NODES form copies its four DE-NODE lines in the
                    // order of the field; the NURBS form uses the points read.
                    std::string named;
                    if (*topology_id == kNone) {
                        const int node = (*node_ids)[2 * j + i];
                        named = model_input::named_Block("DE-NODE", node, &DesignNode_Map[node]);
                    } else {
                        named = model_input::named_Block("Control point", point->get_ID(), point);
                    }
                    OLVEX_FAIL_LINES(
                        kDesignNodeHeading,
                        named + " of DE-EL " + std::to_string(*element_id) + model_input::place_Note(first) +
                            ": its coordinate " + "XYZ"[c] + " = " +
                            olvex_log::format("%g", coordinates[c]) +
                            " is too large: the elements of the patch multiply up to eight lengths, which overflow "
                            "beyond 1.3e38; give the model in smaller units. Exit!");
                }
            }
    }

    DesignElement2D* element = new DesignElement2D(*element_id, part, material, property, patch);
    design->add_Design_Element(element);
    DesignElement_Map[*element_id] = element;
    model_input::note_Block(element, first, "DE-EL", "design element");
    registry->add_DesignElement(element, true);
}

void InputOlvex::set_Design_Refinement::operator()(const char* first, const char*) const {
    // The refinement line has no ID of its own: the line names the place.
    DesignElementBasis* element = model_input::referenced("The DE-EL field of a DE-REFINEMENT line", nullptr, 0,
                                                          first, nullptr, [&] {
        return InputBasis::get_Registry()->get_DesignElement_Of_Id(*element_id, true);
    });
    element->set_refine_par({*dp, *dq, *ru, *rv}, {*ru_knots, *rv_knots});
}
