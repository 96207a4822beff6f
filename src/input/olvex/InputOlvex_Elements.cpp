// Grammar and action of the element blocks "EL-TOP".
//
//   EL-TOP 1
//     NEL 1  1 1  1 2 3 4
//       EVAL_PT = 1  PRE_FOFI = 1.0 2.0 0.0
//     NEL 2  1 1  2 5 6 3
//
// An element line holds the element, part and property IDs and the node IDs.
// Records must follow each other directly: a blank line ends the block.
// The pre-scan only records where the blocks are; the reading builds one
// element per record with InputOlvex::set_Element (below the grammar): the
// builder of the property's kind (the table kElementBuilders) makes the
// element from its part, property, material and nodes.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidPenta1.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidTetra1.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/membrane1/ElementMembrane1.h"
#include "fem_kernel/elements/quad1/ElementQuad1.h"
#include "fem_kernel/elements/shell8/ElementShell8.h"
#include "fem_kernel/elements/truss1/ElementTruss1.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/linear_elastic/multilinear/MatMultiLinElastIsotropic.h"
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "fem_kernel/property/PropertySolidPenta1.h"
#include "fem_kernel/property/PropertySolidTetra1.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "output/FatalExitNote.h"
#include "output/LogSinks.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace olvex_grammar;

// The action of this section (named in InputOlvex.h). One element record:
// hands the record to element_Record_Handler (build_Element: the element of
// the property's kind from its part, property, material and nodes); then
// empties the point lists.
struct InputOlvex::set_Element {
    int* element_id;
    int* part_id;
    int* property_id;
    std::vector<int>* node_ids;
    int* block_number;
    std::vector<int>* eval_pt_numbers;
    std::vector<double>* eval_pt_values;
    void operator()(const char* first, const char* last) const;
};

void InputOlvex::read_Elements(bool pre_scan) {
    if (pre_scan) {
        Rule eval_line = blanks() >> sp::str_p("EVAL_PT") >> blanks() >> sp::ch_p('=') >> blanks() >> integer() >>
                         blanks() >> sp::str_p("PRE_FOFI") >> blanks() >> sp::ch_p('=') >> blanks() >>
                         real(then_Real) >> blanks() >> real(then_Real) >> blanks() >> real(then_Line_End) >>
                         blanks() >> line_end();
        Rule element_line = blanks() >> sp::str_p("NEL") >> *(blanks() >> integer()) >> blanks() >> line_end();
        Rule record = blanks() >> element_line >> *eval_line;
        Rule block = white_space() >> sp::str_p("EL-TOP") >> blanks() >> integer() >> white_space() >> *record >>
                     white_space();

        add_mesh_block record_block{this};
        std::vector<TextRange> whole(1, whole_Buffer());
        walk_Ranges(whole, block, [&](const TextRange& r) { record_block(r.first, r.last); });
        return;
    }

    int block_number = 0;
    int element_id = 0;
    int part_id = 0;
    int property_id = 0;
    std::vector<int> node_ids;
    std::vector<int> eval_pt_numbers;
    std::vector<double> eval_pt_values;

    Rule eval_line = blanks() >> sp::str_p("EVAL_PT") >> blanks() >> sp::ch_p('=') >> blanks() >>
                     integer()[sp::push_back_a(eval_pt_numbers)] >> blanks() >> sp::str_p("PRE_FOFI") >> blanks() >>
                     sp::ch_p('=') >> blanks() >> real(then_Real)[sp::push_back_a(eval_pt_values)] >> blanks() >>
                     real(then_Real)[sp::push_back_a(eval_pt_values)] >> blanks() >>
                     real(then_Line_End)[sp::push_back_a(eval_pt_values)] >> blanks() >> line_end();
    // Node IDs may continue on the following lines.
    Rule element_line = blanks() >> sp::str_p("NEL")[sp::clear_a(node_ids)] >> white_space() >>
                        integer()[sp::assign_a(element_id)] >> blanks() >> integer()[sp::assign_a(part_id)] >>
                        blanks() >> integer()[sp::assign_a(property_id)] >>
                        *(white_space() >> integer()[sp::push_back_a(node_ids)]) >> blanks() >> line_end();

    set_Element element_action{&element_id,   &part_id,         &property_id,   &node_ids,
                               &block_number, &eval_pt_numbers, &eval_pt_values};
    Rule record = (blanks() >> element_line >> *eval_line)[element_action];
    Rule block = white_space() >> sp::str_p("EL-TOP") >> blanks() >> integer()[sp::assign_a(block_number)] >>
                 white_space() >> *record >> white_space();

    add_parsed_block record_block{this};
    walk_Ranges(mesh_blocks, block, [&](const TextRange& r) { record_block(r.first, r.last); });
}

// ---------------------------------------------------------------- actions

void (*InputOlvex::element_Record_Handler)(const ElementRecord&) = &InputOlvex::build_Element;

void InputOlvex::set_Element::operator()(const char* first, const char*) const {
    // The result files number elements from 1: a lower ID cannot be written.
    if (*element_id < 1) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:",
                         olvex_log::format("Element ID %i is not valid: IDs start at 1 (block EL-TOP %i). Exit!",
                                           *element_id, *block_number));
    }
    ElementRecord record{*element_id,  *part_id,         *property_id,  *block_number,
                         *node_ids,    *eval_pt_numbers, *eval_pt_values, first};
    element_Record_Handler(record);
    eval_pt_numbers->clear();
    eval_pt_values->clear();
}

std::vector<double> InputOlvex::eval_Pt_Values(const ElementRecord& record, std::size_t point) {
    const std::size_t n = record.eval_pt_numbers.size();
    const std::size_t m = record.eval_pt_values.size();
    if (n == 0 || m == 0 || point >= n) return {};
    const std::size_t k = m / n;
    return std::vector<double>(record.eval_pt_values.begin() + static_cast<std::ptrdiff_t>(point * k),
                               record.eval_pt_values.begin() + static_cast<std::ptrdiff_t>(point * k + k));
}

std::vector<EvalPtBasis*> InputOlvex::make_Eval_Pts(MaterialBasis* material, const ElementRecord& record) {
    std::vector<EvalPtBasis*> points;
    if (record.eval_pt_numbers.empty() || record.eval_pt_values.empty()) return points;
    for (std::size_t i = 0; i < record.eval_pt_numbers.size(); ++i) {
        const std::vector<double> values = eval_Pt_Values(record, i);
        MaterialBasis::Vector stored(values.size());
        for (std::size_t j = 0; j < values.size(); ++j) stored(j) = values[j];
        MaterialBasis::StoredVectors vectors;
        vectors[0] = stored;
        points.push_back(material->initialize_Eval_Pt(0, 1, static_cast<int>(i), vectors));
    }
    return points;
}

void InputOlvex::register_Element(ElementBasis* element, int block_number) {
    GlobalObjectManager* registry = InputBasis::get_Registry();
    registry->add_Element(element, true);
    registry->add_Element2ElTop(block_number, element, true);
}

namespace {

// The heading of the node-count refusals of the element builders.
const char* const kBuilderHeading = "ERROR in 'InputOlvex_inl_SpiritFunctors_elements':";

// The element a builder refuses: "Element <id> (block EL-TOP <n>)."
std::string element_Place(const InputOlvex::ElementRecord& record) {
    return olvex_log::format("Element %i (block EL-TOP %i).", record.element_id, record.block_number);
}

// The first node ID the record names more than once, or null.
const int* repeated_Node(const InputOlvex::ElementRecord& record) {
    for (std::size_t i = 0; i < record.node_ids.size(); ++i)
        for (std::size_t j = i + 1; j < record.node_ids.size(); ++j)
            if (record.node_ids[i] == record.node_ids[j]) return &record.node_ids[i];
    return nullptr;
}

// A node listed twice collapses an edge: the element has no area or volume
// there, and its matrices are singular. An 8-node hexahedron may repeat
// corners: collapsed hexahedra mesh wedges (the pentahedron itself is one)
// and pyramids; build_Hexa checks that the collapse keeps a volume at every
// integration point.
void refuse_Repeated_Nodes(const InputOlvex::ElementRecord& record, const std::string& type) {
    if (type == "Hexa" && record.node_ids.size() == 8) return;
    if (const int* node = repeated_Node(record))
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:",
                         olvex_log::format(
                             "Element %i (block EL-TOP %i): node %i appears more than once in its node list! Exit!",
                             record.element_id, record.block_number, *node));
}

// Solids, shell8 and plane-strain quads use the three-dimensional law, whose
// matrix is positive definite only for -1 < nu < 0.5 (the readers of the
// isotropic materials have refused nu outside -1 < nu < 1 already).
void check_Three_Dimensional_Poisson_Ratio(const InputOlvex::ElementRecord& record, const std::string& type,
                                           PropertyBasis* property, MaterialBasis* material) {
    auto* quad = dynamic_cast<PropertyQuad1*>(property);
    const bool three_dimensional = type == "Hexa" || type == "Tetra" || type == "Penta" || type == "Shell8" ||
                                   (type == "Quad1" && quad != nullptr && quad->get_Mode() == 2);
    const bool isotropic = dynamic_cast<MatLinElastIsotropic*>(material) != nullptr ||
                           dynamic_cast<MatMultiLinElastIsotropic*>(material) != nullptr ||
                           dynamic_cast<MatElastoplasticIsotropic*>(material) != nullptr;
    if (!three_dimensional || !isotropic) return;
    const double nue = material->get_Eng_Constant("Nu");
    if (nue < 0.5) return;
    OLVEX_FAIL_LINES(
        "Error in InputOlvex::set_Element:",
        olvex_log::format(
            "Element %i (%s, property %i): material %i has NUE = %g; solid, shell8 and plane-strain elements need "
            "-1 < NUE < 0.5! Exit!",
            record.element_id, type.c_str(), record.property_id, material->get_ID(), nue));
}

// The elastoplastic material has its plastic law in plane stress only; the
// one-dimensional law of a truss and the three-dimensional law of a solid
// it does not give, and such an element would end the run in its first
// analysis with lines that name neither element nor material.
void refuse_Plastic_Material(const InputOlvex::ElementRecord& record, const std::string& type,
                             MaterialBasis* material) {
    if (!dynamic_cast<MatElastoplasticIsotropic*>(material)) return;
    const char* kind = type == "Truss1" ? "TRUSS1"
                       : type == "Hexa" ? "SOLIDHEXA1"
                       : type == "Tetra" ? "SOLIDTETRA1"
                       : type == "Penta" ? "SOLIDPENTA1"
                                         : nullptr;
    if (!kind) return;
    OLVEX_FAIL_LINES(
        "Error in InputOlvex::set_Element:",
        olvex_log::format("Element %i (block EL-TOP %i, a %s element of property EL-PROP %i) takes material EL-MAT "
                          "%i : ELASTOPLASTIC_ISOTROPIC, whose plastic law holds in plane stress only: it is taken "
                          "by MEMBRANE1 elements; a %s element needs an elastic material. Exit!",
                          record.element_id, record.block_number, kind, record.property_id, material->get_ID(),
                          kind));
}

// What every element builder gets: the record and the objects it names.
struct ElementInputs {
    const InputOlvex::ElementRecord& record;
    GlobalObjectManager* registry;
    Part* part;
    MaterialBasis* material;
    const std::vector<Node*>& nodes;
};

// The line below a refusal of an element's constructor, whose lines name
// neither the element's block nor its line.
std::string built_Element_Line(const void* context) {
    const auto& record = *static_cast<const InputOlvex::ElementRecord*>(context);
    const std::string place = InputBasis::where_Is(record.first);
    return olvex_log::format("The element refused is element %i of EL-TOP %i%s. Exit!", record.element_id,
                             record.block_number, place.empty() ? "" : (" (" + place + ")").c_str());
}

// A new element of class E, built from `args` under that line.
template <class E, class... Args>
E* built(const ElementInputs& in, Args&&... args) {
    const FatalExitNote note(&built_Element_Line, &in.record);
    return new E(std::forward<Args>(args)...);
}

// Builds one element of a kind; each builder checks its own node count.
using ElementBuilder = ElementBasis* (*)(const ElementInputs&);

// A hexahedron of K nodes and M enhanced strains. A collapsed one (a node
// named twice; only 8-node lists get here with one) must keep its Jacobian
// positive at every integration point.
template <int K, int M>
ElementBasis* make_Hexa(const ElementInputs& in, PropertySolidHexa1* hexa) {
    auto* element = built<ElementSolidHexa1<K, M>>(in, in.record.element_id, in.part, in.nodes, in.material, hexa);
    if (repeated_Node(in.record)) element->check_Int_Pt_Jacobians();
    return element;
}

ElementBasis* build_Hexa(const ElementInputs& in) {
    const int count = static_cast<int>(in.nodes.size());
    if (count != 8 && count != 20 && count != 27)
        OLVEX_FAIL_LINES(
            "Error in InputOlvex::set_Element:", kBuilderHeading,
            olvex_log::format("Element 'HEXA' was defined by an invalid number of nodes (%d nodes)", count),
            element_Place(in.record));
    // The property of this node count; its enhanced-strain count chooses
    // the 8-node instantiation (counts other than 0, 9, 15, 24 build 30).
    PropertySolidHexa1* hexa = in.registry->get_PropertySolidHexa1_Of_Id({in.record.property_id, count}, true);
    const int eas = hexa->get_EAS();
    ElementBasis* element = nullptr;
    if (count == 20)
        element = make_Hexa<20, 1>(in, hexa);
    else if (count == 27)
        element = make_Hexa<27, 1>(in, hexa);
    else if (eas == 0)
        element = make_Hexa<8, 1>(in, hexa);
    else if (eas == 9)
        element = make_Hexa<8, 9>(in, hexa);
    else if (eas == 15)
        element = make_Hexa<8, 15>(in, hexa);
    else if (eas == 24)
        element = make_Hexa<8, 24>(in, hexa);
    else
        element = make_Hexa<8, 30>(in, hexa);
    if (count != 8 && eas != 0) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:", kBuilderHeading,
                         "EAS is only availible for hexahedrals with 8 nodes.", element_Place(in.record));
    }
    return element;
}

ElementBasis* build_Tetra(const ElementInputs& in) {
    const int count = static_cast<int>(in.nodes.size());
    if (count != 4 && count != 10)
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:", kBuilderHeading,
                         olvex_log::format("Element 'TETRA' was defined by an                 "
                                           "invalid number of nodes (%d nodes)",
                                           count),
                         element_Place(in.record));
    PropertySolidTetra1* tetra = in.registry->get_PropertySolidTetra1_Of_Id({in.record.property_id, count}, true);
    if (count == 10)
        return built<ElementSolidTetra1<10>>(in, in.record.element_id, in.part, in.nodes, in.material, tetra);
    return built<ElementSolidTetra1<4>>(in, in.record.element_id, in.part, in.nodes, in.material, tetra);
}

ElementBasis* build_Penta(const ElementInputs& in) {
    const int count = static_cast<int>(in.nodes.size());
    if (count != 6)
        OLVEX_FAIL_LINES(
            "Error in InputOlvex::set_Element:", kBuilderHeading,
            olvex_log::format("Element 'PENTA' was defined by an invalid number of nodes (%d nodes)", count),
            element_Place(in.record));
    // Stored as a degenerate hexahedron A, B, C, C, D, E, F, F; the
    // enhanced-strain count chooses the instantiation (others build 30).
    PropertySolidPenta1* penta = in.registry->get_PropertySolidPenta1_Of_Id(in.record.property_id, true);
    const std::vector<Node*> list = ElementSolidPenta1<1>::node_List(in.nodes);
    const int eas = penta->get_EAS();
    const int id = in.record.element_id;
    if (eas == 0) return built<ElementSolidPenta1<1>>(in, id, in.part, list, in.material, penta);
    if (eas == 9) return built<ElementSolidPenta1<9>>(in, id, in.part, list, in.material, penta);
    if (eas == 15) return built<ElementSolidPenta1<15>>(in, id, in.part, list, in.material, penta);
    if (eas == 24) return built<ElementSolidPenta1<24>>(in, id, in.part, list, in.material, penta);
    return built<ElementSolidPenta1<30>>(in, id, in.part, list, in.material, penta);
}

ElementBasis* build_Quad1(const ElementInputs& in) {
    PropertyQuad1* property = in.registry->get_PropertyQuad_Of_Id(in.record.property_id, true);
    return built<ElementQuad1>(in, in.record.element_id, in.part, in.nodes, in.material, property);
}

// The property of a kind whose properties the reader keeps in its own map;
// a property of another kind ends the run.
template <class Property>
Property* kind_Property(const std::map<int, Property*>& properties, const ElementInputs& in, const char* kind,
                        const char* property_kind) {
    auto found = properties.find(in.record.property_id);
    if (found != properties.end() && found->second) return found->second;
    rWarning("Property for part %i not valid", in.record.part_id);
    OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:",
                     olvex_log::format("%s element %i: property %i is no %s property! Exit!", kind,
                                       in.record.element_id, in.record.property_id, property_kind));
}

ElementBasis* build_Membrane1(const ElementInputs& in) {
    PropertyMembrane1* property = kind_Property(InputOlvex::MembraneProperty_Map, in, "Membrane", "membrane");
    // Stored evaluation points (restart data) are handed to the element.
    const std::vector<EvalPtBasis*> eval_points = InputOlvex::make_Eval_Pts(in.material, in.record);
    if (eval_points.empty())
        return built<ElementMembrane1>(in, in.record.element_id, in.part, in.nodes, in.material, property);
    return built<ElementMembrane1>(in, in.record.element_id, in.part, in.nodes, in.material, property, eval_points);
}

ElementBasis* build_Shell8(const ElementInputs& in) {
    PropertyShell8* property = kind_Property(InputOlvex::Shell8Property_Map, in, "Shell8", "shell8");
    return built<ElementShell8>(in, in.record.element_id, in.part, in.nodes, in.material, property);
}

ElementBasis* build_Truss1(const ElementInputs& in) {
    PropertyTruss1* property = in.registry->get_PropertyTruss_Of_Id(in.record.property_id, true);
    return built<ElementTruss1>(in, in.record.element_id, in.part, in.nodes, in.material, property);
}

// Element kinds by the kind name their property gives.
const std::map<std::string, ElementBuilder> kElementBuilders = {
    {"Hexa", build_Hexa},           {"Tetra", build_Tetra},   {"Penta", build_Penta},  {"Quad1", build_Quad1},
    {"Membrane1", build_Membrane1}, {"Shell8", build_Shell8}, {"Truss1", build_Truss1}};

}  // namespace

void InputOlvex::build_Element(const ElementRecord& record) {
    GlobalObjectManager* registry = InputBasis::get_Registry();

    // The material: through the material ID that the property's block named.
    MaterialBasis* material = nullptr;
    auto link = PropertyMaterial_Map.find(record.property_id);
    if (link != PropertyMaterial_Map.end()) {
        auto found = Material_Map.find(link->second);
        if (found != Material_Map.end()) material = found->second;
    }
    if (!material) rWarning("Material for part %i not valid", record.part_id);

    Part* part = nullptr;
    PropertyBasis* property = nullptr;
    {
        model_input::Reference ref("The part field", "NEL", record.element_id, record.first);
        part = registry->get_Part_Of_Id(record.part_id, true);
    }
    {
        model_input::Reference ref("The property field", "NEL", record.element_id, record.first);
        property = registry->get_PropertyBasis_Of_Id(record.property_id, true);
    }
    // Every element class needs its material: a record without one ends the
    // run rather than building an element on a null material.
    if (!material) {
        olvex_log::Lines lines{"Error in InputOlvex::set_Element:",
                               olvex_log::format("Element %i: property %i names no material! Exit!",
                                                 record.element_id, record.property_id)};
        // The property's MAT field and the material ID it names.
        const model_input::BlockNote* note = model_input::block_Note(property);
        if (link != PropertyMaterial_Map.end())
            lines.push_back(model_input::referenced_Field(
                {"EL-PROP", record.property_id, note ? note->position : nullptr}, "MAT",
                [&] { return model_input::missing_Reference_Line("EL-MAT", link->second); }));
        OLVEX_FAIL_LINES(lines);
    }

    const std::string type = property->get_Prop_Type();
    check_Three_Dimensional_Poisson_Ratio(record, type, property, material);
    refuse_Plastic_Material(record, type, material);

    std::vector<Node*> nodes;
    nodes.reserve(record.node_ids.size());
    {
        model_input::Reference ref("The node list", "NEL", record.element_id, record.first);
        for (int node_id : record.node_ids) nodes.push_back(registry->get_Node_Of_Id(node_id, true));
    }
    refuse_Repeated_Nodes(record, type);

    auto builder = kElementBuilders.find(type);
    if (builder == kElementBuilders.end()) {
        OLVEX_FAIL_LINES("Error in InputOlvex::set_Element:",
                         olvex_log::format("error by reading Element with ID %i", record.element_id),
                         olvex_log::format("Element of Name %s is not defined", type.c_str()),
                         "error in function InputOlvex::set_Element!", "Execution stopped!", " ");
    }
    ElementBasis* element = builder->second({record, registry, part, material, nodes});
    model_input::note_Block(element, record.first, "NEL", "element");
    register_Element(element, record.block_number);
}
