// Grammar and actions of the design joints, supports and loads. Each is one
// line (a support and a load may break lines before some of their parts):
//
//   DE-JOINT 1  1 2                       (joint, first and second DE-EL)
//   DE-JOINT 2  2 3  BS-PAR = 0.5         (with a bending strip)
//   DE-SUP 1  1  u = 0  DISP_X, DISP_Y    (support, DE-EL, location, DOFs)
//   DE-SUP 2  1  v = 1  CLAMPED
//   DE-LOAD 1 DEAD 1 u = 0 ~ 0.5 D1 = 0 D2 = 0 D3 = -1  2.0
//   DE-LOAD 2 PRES 2 v = 1  0.5           (load, type, DE-EL, ranges, value)
//
// In a support u, v and w are 0 (start) or 1 (end) of that direction, and an
// omitted one is the whole range. In a load they are parameters of the
// refined patch: "u = a" a single value, "u = a ~ b" a range; an omitted
// direction is the whole range. DEAD and SNOW loads need the direction
// D1, D2, D3 (in this order); PRES, PAR_G1 and PAR_G2 take none.
//
// A support's DOF list ends at the first word it does not know: the support
// is built with the words before it, and the rest of the line is left to
// the completeness check.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "design/DesignJoint.h"
#include "design/DesignLoad.h"
#include "design/DesignSupport.h"
#include "output/LogSinks.h"

#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The block actions of this section (named in InputOlvex.h).
// Joint, support and load lines.
// One DE-JOINT line: a joint of the first two listed design elements.
struct InputOlvex::set_Design_Joint {
    DesignControl* design;
    int* joint_id;
    std::vector<int>* element_ids;
    double* strip_parameter;
    void operator()(const char* first, const char* last) const;
};

// One DE-SUP line: a support on u, v, w (-1 the whole range, else that
// boundary) of the design element.
struct InputOlvex::set_Design_Support {
    DesignControl* design;
    int* support_id;
    int* element_id;
    int* u;
    int* v;
    int* w;
    std::vector<int>* dof_types;
    bool* clamped;
    void operator()(const char* first, const char* last) const;
};

// One DE-LOAD: a load of its type on the parameter ranges of the design
// element; given[d][e] tells whether bound e of direction d was written.
struct InputOlvex::set_Design_Load {
    DesignControl* design;
    int* load_id;
    std::string* type;
    int* element_id;
    double (*range)[2];
    int (*given)[2];
    double* direction;
    double* value;
    void operator()(const char* first, const char* last) const;
};

namespace {

// Constants the grammar assigns (the actors keep references).
const int kMinusOne = -1;
const int kOne = 1;
// What follows a range value of a design load: "~", the next range, the
// directions or the load value.
constexpr Then kThenRange{false, "~uvwD+-"};
const int kZero = 0;
const double kNoStrip = -1.0;
const double kZeroReal = 0.0;
const bool kTrue = true;
const bool kFalse = false;
const int kDofCodes[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// The design element `id` that `field` of the line at `first` (`kind`
// `line_id`) names; else the run ends with the refusal and the line naming
// the field. (`block` names the kind in the refusal's own text.)
DesignElement2D* design_Element(int id, const char* action, const char* block, const char* field, const char* kind,
                                int line_id, const char* first) {
    auto found = InputOlvex::DesignElement_Map.find(id);
    if (found == InputOlvex::DesignElement_Map.end() || !found->second) {
        model_input::Reference ref(field, kind, line_id, first);
        OLVEX_FAIL_LINES(std::string("Error in InputOlvex::") + action,
                         "DE-EL " + std::to_string(id) + " in " + block + " is not defined",
                         model_input::missing_Reference_Line("DE-EL", id));
    }
    return found->second;
}

}  // namespace

void InputOlvex::read_Design_Joints(DesignControl* design) {
    int joint_id = 0;
    std::vector<int> element_ids;
    double strip_parameter = kNoStrip;
    set_Design_Joint action{design, &joint_id, &element_ids, &strip_parameter};

    Rule joint_line =
        (blanks() >> sp::str_p("DE-JOINT")[sp::clear_a(element_ids)][sp::assign_a(strip_parameter, kNoStrip)] >>
         blanks() >> integer()[sp::assign_a(joint_id)] >> blanks() >> integer()[sp::push_back_a(element_ids)] >>
         blanks() >> integer()[sp::push_back_a(element_ids)] >> blanks() >>
         !(sp::str_p("BS-PAR") >> blanks() >> sp::ch_p('=') >> blanks() >>
           real(then_Line_End)[sp::assign_a(strip_parameter)]) >>
         blanks() >> line_end())[action];
    Rule top = white_space() >> joint_line >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Design_Supports(DesignControl* design) {
    int support_id = 0, element_id = 0, u = kMinusOne, v = kMinusOne, w = kMinusOne;
    std::vector<int> dof_types;
    bool clamped = false;
    set_Design_Support action{design, &support_id, &element_id, &u, &v, &w, &dof_types, &clamped};

    auto location = [](char name, int& target) {
        return Rule(white_space() >> sp::ch_p(name) >> white_space() >> sp::ch_p('=') >> white_space() >>
                    integer()[sp::assign_a(target)]);
    };
    Rule u_field = location('u', u), v_field = location('v', v), w_field = location('w', w);
    Rule dof_word = sp::str_p("DISP_X")[sp::push_back_a(dof_types, kDofCodes[0])] |
                    sp::str_p("DISP_Y")[sp::push_back_a(dof_types, kDofCodes[1])] |
                    sp::str_p("DISP_Z")[sp::push_back_a(dof_types, kDofCodes[2])] |
                    sp::str_p("CLAMPED")[sp::assign_a(clamped, kTrue)] |
                    sp::str_p("DIR_DIFF_SHELL8_X")[sp::push_back_a(dof_types, kDofCodes[6])] |
                    sp::str_p("DIR_DIFF_SHELL8_Y")[sp::push_back_a(dof_types, kDofCodes[7])] |
                    sp::str_p("DIR_DIFF_SHELL8_Z")[sp::push_back_a(dof_types, kDofCodes[8])];
    Rule dof_item = dof_word >> blanks() >> *sp::ch_p(',') >> blanks();
    Rule support_line =
        (blanks() >>
         sp::str_p("DE-SUP")[sp::clear_a(dof_types)][sp::assign_a(u, kMinusOne)][sp::assign_a(v, kMinusOne)]
                            [sp::assign_a(w, kMinusOne)][sp::assign_a(clamped, kFalse)] >>
         white_space() >> integer()[sp::assign_a(support_id)] >> white_space() >>
         integer()[sp::assign_a(element_id)] >> *(u_field | v_field | w_field) >> white_space() >> *dof_item >>
         blanks() >> *line_end())[action];
    Rule top = white_space() >> support_line >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

void InputOlvex::read_Design_Loads(DesignControl* design) {
    int load_id = 0, element_id = 0;
    std::string type;
    // The bounds keep older values where a line gives none; the flags say
    // which ones this line gave.
    double range[3][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    int given[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    double direction[3] = {0.0, 0.0, 0.0};
    double value = 0.0;
    set_Design_Load action{design, &load_id, &type, &element_id, range, given, direction, &value};

    auto range_field = [&range, &given](char name, int d) {
        return Rule(blanks() >> sp::ch_p(name) >> blanks() >> sp::ch_p('=') >> blanks() >>
                    real(kThenRange)[sp::assign_a(range[d][0])][sp::assign_a(given[d][0], kOne)] >> blanks() >>
                    *(sp::ch_p('~') >> blanks() >>
                      !(real(kThenRange)[sp::assign_a(range[d][1])][sp::assign_a(given[d][1], kOne)])));
    };
    Rule u_range = range_field('u', 0), v_range = range_field('v', 1), w_range = range_field('w', 2);
    Rule parameters = white_space() >> integer()[sp::assign_a(element_id)] >> *(u_range | v_range | w_range);
    Rule directions = blanks() >> sp::str_p("D1") >> blanks() >> sp::ch_p('=') >> blanks() >>
                      real(then_Before("D2"))[sp::assign_a(direction[0])] >> blanks() >> sp::str_p("D2") >> blanks() >>
                      sp::ch_p('=') >> blanks() >> real(then_Before("D3"))[sp::assign_a(direction[1])] >> blanks() >>
                      sp::str_p("D3") >> blanks() >> sp::ch_p('=') >> blanks() >>
                      real(then_Real)[sp::assign_a(direction[2])];
    auto kind = [&type](const char* keyword) {
        return Rule(white_space() >> sp::str_p(keyword)[sp::assign_a(type)]);
    };
    Rule dead = kind("DEAD"), snow = kind("SNOW"), pres = kind("PRES"), par_g1 = kind("PAR_G1"),
         par_g2 = kind("PAR_G2");
    Rule load_kind = (dead >> parameters >> directions) | (snow >> parameters >> directions) | (pres >> parameters) |
                     (par_g1 >> parameters) | (par_g2 >> parameters);
    Rule load_line =
        (blanks() >>
         sp::str_p("DE-LOAD")[sp::assign_a(given[0][0], kZero)][sp::assign_a(given[0][1], kZero)][sp::assign_a(
             given[1][0], kZero)][sp::assign_a(given[1][1], kZero)][sp::assign_a(given[2][0], kZero)]
                             [sp::assign_a(given[2][1], kZero)][sp::assign_a(direction[0], kZeroReal)]
                             [sp::assign_a(direction[1], kZeroReal)][sp::assign_a(direction[2], kZeroReal)] >>
         white_space() >> integer()[sp::assign_a(load_id)] >> load_kind >> white_space() >>
         real(then_Line_End)[sp::assign_a(value)] >> blanks() >> line_end())[action];
    Rule top = white_space() >> load_line >> white_space();

    record_Blocks(this, remaining_ranges, top);
}

// ---------------------------------------------------------------- actions

void InputOlvex::set_Design_Joint::operator()(const char* first, const char*) const {
    // Only the first two listed elements are joined.
    std::vector<DesignElementBasis*> elements;
    for (std::size_t k = 0; k < 2 && k < element_ids->size(); ++k)
        elements.push_back(design_Element((*element_ids)[k], "set_Design_Joint", "DE-ELTOP",
                                          k == 0 ? "The first element field" : "The second element field",
                                          "DE-JOINT", *joint_id, first));
    // A joint ID given twice: the design model's refusal names both lines.
    std::string both;
    for (const DesignJoint* other : design->get_Design_Joints())
        if (other->get_ID() == *joint_id) both = model_input::repeated_Block_Message("DE-JOINT", *joint_id, other, first);
    DesignJoint* joint = new DesignJoint(*joint_id, elements, *strip_parameter);
    model_input::note_Block(joint, first);
    design->add_Design_Joint(joint, both);
}

void InputOlvex::set_Design_Support::operator()(const char* first, const char*) const {
    // A design support becomes the Dirichlet block of its ID: a second DE-SUP
    // of the ID is refused with the registry's lines, naming both lines.
    auto earlier = DesignSupport_Map.find(*support_id);
    if (earlier != DesignSupport_Map.end() && earlier->second)
        model_input::refuse_Repeated_With(
            {"Error in GlobalObjectManager::add_BcDirichletBlock:",
             olvex_log::format("BcDirichletBlock of ID %i exists already!", *support_id)},
            "DE-SUP", *support_id, earlier->second, first);
    // -1 is the whole range of a direction, 0 and 1 its two ends (w is not used).
    for (const std::pair<char, int>& given : {std::make_pair('u', *u), std::make_pair('v', *v)}) {
        if (given.second >= -1 && given.second <= 1) continue;
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Design_Support:",
                         "Design NURBS Element can't apply supports: only 0 or 1 allowed ",
                         olvex_log::format("DE-SUP %i (%s): %c = %i; a location is 0 or 1, or -1 for the whole "
                                           "range. Exit!",
                                           *support_id, InputBasis::where_Is(first).c_str(), given.first, given.second),
                         " ");
    }
    std::vector<std::vector<int>> location;
    for (int value : {*u, *v, *w}) location.push_back(value == -1 ? std::vector<int>{0, 1} : std::vector<int>{value, value});
    DesignElement2D* element =
        design_Element(*element_id, "set_Design_Support", "DE-SUP", "The element field", "DE-SUP", *support_id, first);
    DesignSupport* support = new DesignSupport(*support_id, element, location, *dof_types, *clamped);
    design->add_Design_Support(support);
    model_input::keep_Block(DesignSupport_Map, *support_id, support, first);
}

void InputOlvex::set_Design_Load::operator()(const char* first, const char*) const {
    // A design load becomes the node load of its ID: a second DE-LOAD of the
    // ID is refused with the registry's lines, naming both blocks.
    auto earlier = DesignLoad_Map.find(*load_id);
    if (earlier != DesignLoad_Map.end() && earlier->second)
        model_input::refuse_Repeated_With({"Error in GlobalObjectManager::add_NodeLoad:",
                                           olvex_log::format("NodeLoad of ID %i exists already!", *load_id)},
                                          "DE-LOAD", *load_id, earlier->second, first);
    DesignElement2D* element =
        design_Element(*element_id, "set_Design_Load", "DE-LOAD", "The element field", "DE-LOAD", *load_id, first);
    std::vector<std::vector<double>> ranges;
    std::vector<std::vector<bool>> flags;
    for (int d = 0; d < 3; ++d) {
        ranges.push_back({range[d][0], range[d][1]});
        flags.push_back({given[d][0] != 0, given[d][1] != 0});
    }
    DesignLoad* load = new DesignLoad(*load_id, *type, element, ranges, flags,
                                      {direction[0], direction[1], direction[2]}, *value);
    design->add_Design_Load(load);
    model_input::keep_Block(DesignLoad_Map, *load_id, load, first);
}
