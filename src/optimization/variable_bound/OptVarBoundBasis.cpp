#include "optimization/variable_bound/OptVarBoundBasis.h"

#include "output/LogSinks.h"
#include "output/OutputBasis.h"

namespace Opt {

double OptVarBoundBasis::distance2Bound(OptDesVarBasis*) {
    OLVEX_FAIL_LINES("Error in OptVarBoundBasis::distance2Bound:",
                     "OptVarBoundBasis::distance2Bound: Function not implemented yet!", "Exit!");
}

void OptVarBound3dBasis::draw_Mesh(const std::vector<OutputBasis*>& writers, int step,
                                   const std::vector<std::vector<double>>& corners,
                                   const std::vector<std::vector<int>>& elements, const std::string& mesh_name,
                                   int element_type) const {
    for (OutputBasis* writer : writers) {
        const std::pair<int, int> taken = writer->take_Variable_Bound_Ids(static_cast<int>(corners.size()),
                                                                          static_cast<int>(elements.size()));
        for (std::size_t k = 0; k < corners.size(); ++k)
            writer->write_Node_Geometry(taken.first + static_cast<int>(k) + 1, corners[k], step,
                                        OutputDataType::VARIABLE_BOUNDS);
        for (std::size_t j = 0; j < elements.size(); ++j) {
            std::vector<int> nodes = elements[j];
            for (int& node : nodes) node += taken.first;
            writer->write_Element_Topology(taken.second + static_cast<int>(j) + 1, nodes, mesh_name, ID, element_type,
                                           OutputDataType::VARIABLE_BOUNDS);
        }
    }
}

}  // namespace Opt
