#ifndef OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARLAPLACE_H
#define OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARLAPLACE_H

#include "control/mesh_regularization/MeshRegularBasis.h"

// Iterative smoothing. The constructor finds once, from the reference
// geometry, the neighbours that steer each node; every iteration then
//   1. slides boundary line nodes along their line towards the middle of
//      their two neighbours,
//   2. moves surface nodes towards the centre of the surrounding surface,
//      the part along the node's director damped by 0.03 / i^2,
//   3. moves volume nodes to the centre of the surrounding elements.
// It stops when the total move of an iteration falls below REL_TOLERANCE
// times that of the first iteration, or after NMB_STEPS iterations.
// A slave node is steered by its master nodes.
class MeshRegularLaplace : public MeshRegularBasis {
public:
    // Membrane, shell and solid meshes alike: a solid mesh gives its interior
    // nodes as volume nodes, its boundary faces as surface sets (the
    // eight-node hexahedra, pentahedra and tetrahedra answer the face centres,
    // their normals the directors), and the edge nodes of ten-node tetrahedra
    // follow their two corners as slaves.
    MeshRegularLaplace(Domain* domain, int id, const std::vector<NodeList>& line_sets,
                       const std::vector<NodeList>& surface_sets, const NodeList& volume_nodes, int nmb_steps,
                       double rel_tolerance, int inexact_parallel, bool simplified, OutputBasis* output);
    ~MeshRegularLaplace() override;

    void perform_Mesh_Regularization() override;

    const std::vector<std::vector<NodeList>>& get_Line_Neighbours() const { return line_neighbours; }
    const std::vector<std::vector<NodeList>>& get_Surface_Neighbours() const { return surface_neighbours; }
    const std::vector<NodeList>& get_Volume_Neighbours() const { return volume_neighbours; }
    int get_Inexact_Parallel() const { return inexact_parallel; }

private:
    void detect_Line_Neighbours();
    void detect_Surface_Neighbours();
    void detect_Volume_Neighbours();
    double line_Pass();
    double surface_Pass(int iteration);
    double volume_Pass();
    // The mean of the current positions of the nodes.
    static Vector3 mean_Position(const NodeList& nodes);

    int nmb_steps;
    double rel_tolerance;
    std::vector<std::vector<NodeList>> line_neighbours;
    std::vector<std::vector<NodeList>> surface_neighbours;
    std::vector<NodeList> volume_neighbours;
    int inexact_parallel;
    bool simplified;
};

#endif
