#include "control/ProblemBasis.h"

#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "output/LogSinks.h"
#include "output/OutputBasis.h"

namespace {

// Output data types of the configuration: node geometry and element topology.
const int kElementTopology = 1;
const int kDomainDecomposition = 16;

const olvex_log::Lines kInvalidDataType = {"ProblemBasis::write_Configuration, desired output_data_type not valid!",
                                           "Exit!"};

// The message for an element data type other than the topology: domain
// decomposition results have a message of their own.
olvex_log::Lines data_Type_Failure(int element_data_type) {
    if (element_data_type != kDomainDecomposition) return kInvalidDataType;
    return {"ProblemBasis::write_Configuration, no TRILINOS package available!",
            "Output of domain decomposition results not possible! Exit!"};
}

}  // namespace

ProblemBasis::ProblemBasis(int id) : ID(id), restart_file(nullptr) {}

ProblemBasis::~ProblemBasis() {}

bool ProblemBasis::write_Configuration(Domain* domain, int node_data_type, int element_data_type, int number,
                                       OutputBasis* writer) {
    if (!writer->output_Necessary(node_data_type)) return false;
    if (!writer->output_Necessary(element_data_type)) return false;
    if (element_data_type != kElementTopology)
        OLVEX_FAIL_LINES(olvex_log::headed("ProblemBasis::write_Configuration", kInvalidDataType));
    return writer->write_geometry(domain, number, node_data_type);
}

void ProblemBasis::write_Configuration(const std::vector<Node*>& nodes, const std::vector<ElementBasis*>& elements,
                                       int node_data_type, int element_data_type, int node_group,
                                       OutputBasis* writer) {
    const bool want_nodes = writer->output_Necessary(node_data_type);
    const bool want_elements = writer->output_Necessary(element_data_type);
    if (want_nodes) {
        for (Node* node : nodes)
            writer->write_Node_Geometry(node->get_ID(), {node->get_X(), node->get_Y(), node->get_Z()}, node_group,
                                        node_data_type);
    }
    if (want_elements) {
        for (ElementBasis* element : elements) {
            if (element_data_type != kElementTopology)
                OLVEX_FAIL_LINES(
                    olvex_log::headed("ProblemBasis::write_Configuration", data_Type_Failure(element_data_type)));
            Part* part = element->get_Part();
            writer->write_Element_Topology(element->get_ID(), element->get_Node_IDs(), part->get_Name(),
                                           part->get_ID(), element->get_Discretization_Type(), kElementTopology);
        }
    }
    if (want_nodes || want_elements) writer->write_Output_Files();
}
