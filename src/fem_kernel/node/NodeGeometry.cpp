/*
 * Copies the nodes' coordinates into a local list of points, shifted on request, and leaves the
 * area, perimeter and centroid to polygon_centre_of_gravity; the points keep the order of the
 * nodes.
 */
#include "fem_kernel/node/NodeGeometry.h"

#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

void comp_ctr_gravity(const std::vector<Node*>& nodes, boost::numeric::ublas::bounded_vector<double, 3>& centre,
                      double& area, double& perimeter, bool with_geometry_update) {
    const size_t n = nodes.size();
    if (n < 3)
        OLVEX_FAIL_LINES("Error in comp_ctr_gravity:", "comp_ctr_gravity:", "Surface defined by less than tree nodes.");
    std::vector<boost::numeric::ublas::bounded_vector<double, 3>> points(n);
    for (size_t i = 0; i < n; ++i) {
        points[i](0) = nodes[i]->get_X();
        points[i](1) = nodes[i]->get_Y();
        points[i](2) = nodes[i]->get_Z();
        if (with_geometry_update) {
            boost::numeric::ublas::vector<double> update;
            // When the lookup returns false, the node keeps its plain coordinates. A short vector
            // is accepted: with two components, x and y move and z stays.
            if (nodes[i]->get_Node_Vector(0, update))
                for (size_t c = 0; c < 3 && c < update.size(); ++c) points[i](c) += update(c);
        }
    }
    polygon_centre_of_gravity(points, centre, area, perimeter);
}
