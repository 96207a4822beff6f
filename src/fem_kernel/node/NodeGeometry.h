#ifndef OLVEX_FEM_KERNEL_NODE_NODEGEOMETRY_H
#define OLVEX_FEM_KERNEL_NODE_NODEGEOMETRY_H

// Geometry of a polygon of nodes, for the faces and surfaces of elements.
// It lives beside the node rather than among the free math tools because it
// reads node coordinates and geometry-update vectors.

#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class Node;

// Area-weighted centroid, area and perimeter of the polygon of the nodes, with
// each node's geometry-update vector (key 0) added when the switch is set.
// Fewer than three nodes end the run.
void comp_ctr_gravity(const std::vector<Node*>& nodes, boost::numeric::ublas::bounded_vector<double, 3>& centre,
                      double& area, double& perimeter, bool with_geometry_update);

#endif
