#ifndef OLVEX_TESTS_UNIT_CONTROL_DYNAMIC_SPRINGFIXTURES_H
#define OLVEX_TESTS_UNIT_CONTROL_DYNAMIC_SPRINGFIXTURES_H

// Spring elements for driving the integrators in process.

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "support/ModelFixtures.h"

#include <vector>

namespace dyn_test {

// A linear spring whose internal force is K u (the stored displacements); its
// mass matrix equals its stiffness.
class LinearSpring : public olvex_test::ScalarElement {
public:
    LinearSpring(int id, const std::vector<Node*>& nodes, double k)
        : ScalarElement(id, nodes, olvex_test::spring_Stiffness(k)) {}
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        K = stiffness;
        Vector u(2, 0.0);
        for (size_t i = 0; i < 2; ++i) {
            double value = 0.0;
            if (nodes[i]->get_Dof_Result(DISP, DISP_X, value)) u(i) = value;
        }
        F = boost::numeric::ublas::prod(stiffness, u);
    }
};

}  // namespace dyn_test

#endif
