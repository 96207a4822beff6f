// One contact search of 10^3 slave nodes against 10^4 master triangles (a
// 100 x 50 grid of squares, two triangles each, in the plane z = 0), with the
// slave nodes on a 40 x 25 grid 0.01 above it. The search tests every slave
// node against every master triangle, so its cost is the product of the
// counts. Reports the time of the first search and of a repeated one (which
// also frees the elements of the first), and the number of contact elements.
//
//   bench_contact_search [slave_nx slave_ny cells_x cells_y]

#include "control/Part.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/elements/mechanicalContact/ContactInteraction.h"
#include "fem_kernel/elements/mechanicalContact/ContactPairing.h"
#include "fem_kernel/elements/mechanicalContact/Surface.h"
#include "fem_kernel/node/Node.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A master triangle that answers the three-node shell's element type and
// nothing else (the search reads only its nodes and type).
class MasterTriangle : public ElementBasis {
public:
    MasterTriangle(int id, Part* part, const std::vector<Node*>& nodes) : ElementBasis(id, part, nodes, nullptr) {}
    void calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) override {}
    void calc_Geo_Lin_Stiff(Matrix&) override {}
    void calc_Geo_Lin_Stiff_Mass(Matrix&, Matrix&, int) override {}
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix&, Vector&) override {}
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Snow(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Dead(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Temperature(ElementLoadBasis*, Vector&) override {}
    int get_Element_Type() override { return 5; }
    void get_Dof_Types(std::vector<int>& types) override { types = {DISP_X, DISP_Y, DISP_Z}; }
    int get_Nmb_Dofs_Per_Node() override { return 3; }
    int get_Nmb_Element_Dofs() override { return 9; }
};

}  // namespace

int main(int argc, char** argv) {
    const int snx = argc > 4 ? std::atoi(argv[1]) : 40, sny = argc > 4 ? std::atoi(argv[2]) : 25;
    const int cx = argc > 4 ? std::atoi(argv[3]) : 100, cy = argc > 4 ? std::atoi(argv[4]) : 50;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> master_nodes, slave_nodes;
    int id = 0;
    for (int j = 0; j <= cy; ++j)
        for (int i = 0; i <= cx; ++i) {
            nodes.emplace_back(new Node(++id, i, j, 0.0));
            master_nodes.push_back(nodes.back().get());
        }
    for (int j = 0; j < sny; ++j)
        for (int i = 0; i < snx; ++i) {
            nodes.emplace_back(new Node(++id, (i + 0.37) * cx / snx, (j + 0.41) * cy / sny, 0.01));
            slave_nodes.push_back(nodes.back().get());
        }
    Part part(1, "masters");
    std::vector<std::unique_ptr<MasterTriangle>> triangles;
    std::vector<ElementBasis*> master_elements;
    auto at = [&](int i, int j) { return master_nodes[static_cast<size_t>(j * (cx + 1) + i)]; };
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            triangles.emplace_back(new MasterTriangle(static_cast<int>(triangles.size()) + 1, &part,
                                                      {at(i, j), at(i + 1, j), at(i + 1, j + 1)}));
            triangles.emplace_back(new MasterTriangle(static_cast<int>(triangles.size()) + 1, &part,
                                                      {at(i, j), at(i + 1, j + 1), at(i, j + 1)}));
        }
    for (auto& t : triangles) master_elements.push_back(t.get());

    Surface slave(1, "NODE", slave_nodes, {}, {});
    Surface master(2, "ELEMENT", {}, master_elements, std::vector<int>(master_elements.size(), 1));
    ContactInteraction props(1, "HARD", "NOFRICTION", "PENALTY_CONST", {1.0e4});
    ContactPairing pairing(1, &slave, &master, &props, "SMALL-SLIDING", "NODE-TO-SURFACE");

    for (int round = 1; round <= 2; ++round) {
        std::vector<ElementBasis*> list;
        const auto start = std::chrono::steady_clock::now();
        pairing.perform_contact_search(list);
        const double t = seconds_Since(start);
        std::printf("search %d: %zu slave nodes x %zu master triangles = %.3g pairs: %.3f s, %zu contact elements\n",
                    round, slave_nodes.size(), master_elements.size(),
                    static_cast<double>(slave_nodes.size()) * static_cast<double>(master_elements.size()), t,
                    list.size());
    }
    return 0;
}
