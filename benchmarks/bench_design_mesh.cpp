// Meshes one design patch split into r x r parts and reports the time:
//   - the interpolated Quad1 mesh through DesignControl::create_FE_Model
//     ((r + 1)^2 nodes, r^2 elements), then, timed on their own, a clamped
//     support of one edge and a dead load on the whole patch;
//   - the isogeometric mesh of a degree-2 patch: refinement, the nodes on the
//     refined control points, their registration and the knot spans with
//     their node lists ((r + 2)^2 nodes, r^2 spans).
//
//   bench_design_mesh [r ...]                  (r = 100 300 by default)
//   bench_design_mesh interpolated|isogeometric r
//
// Each measurement runs in a process of its own (the program calls itself
// with the second form), so that every mesh starts from a fresh heap as in a
// real run; the best of three runs is reported.

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "design/DesignLoad.h"
#include "design/DesignSupport.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A patch of degree p in both directions on (p + 1)^2 points over [0, 4] x [0, 2].
Nurbs2D* patch(int p) {
    Nurbs2D::CtrlNet net(p + 1, std::vector<CtrlPt*>(p + 1, nullptr));
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= p; ++j)
            net[i][j] = new CtrlPt(j * (p + 1) + i + 1, 4.0 * i / p, 2.0 * j / p, 0.1 * i * j, 1.0);
    std::vector<double> K(2 * (p + 1), 0.0);
    for (int k = p + 1; k < 2 * (p + 1); ++k) K[k] = 1.0;
    return new Nurbs2D(NurbsBasis::max_Id + 1, {p, p, 3}, {p, p}, K, K, net);
}

void run_Interpolated(int r) {
    GlobalObjectManager* registry = new GlobalObjectManager();
    Part* part = new Part(1, "plate");
    MatLinElastIsotropic* material = new MatLinElastIsotropic(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    PropertyQuad1* quad = new PropertyQuad1(1, "FULL", 0, 0.1, "PSTRESS");
    registry->add_Part(part, true);
    registry->add_Material(material, true);
    registry->add_PropertyBasis(quad, true);
    DesignControl design;
    DesignElement2D* element = new DesignElement2D(1, part, material, quad, patch(1));
    element->set_refine_par({0, 0, r, r}, {{}, {}});
    design.add_Design_Element(element);
    const auto start = std::chrono::steady_clock::now();
    design.create_FE_Model(registry);
    const double t = seconds_Since(start);
    DesignSupport support(1, element, {{0, 0}, {0, 1}, {0, 1}}, {}, true);
    const auto support_start = std::chrono::steady_clock::now();
    support.apply_Support(registry);
    const double t_support = seconds_Since(support_start);
    DesignLoad load(1, "DEAD", element, {{0, 0}, {0, 0}, {0, 0}}, {{false, false}, {false, false}, {false, false}},
                    {0, 0, -1}, 1.0);
    const auto load_start = std::chrono::steady_clock::now();
    load.apply_Load(registry);
    const double t_load = seconds_Since(load_start);
    std::printf("%.4f %zu nodes %zu elements, clamped edge %.4f s, area load %.4f s\n", t,
                registry->nodes().size(), registry->elements().size(), t_support, t_load);
}

void run_Isogeometric(int r) {
    GlobalObjectManager* registry = new GlobalObjectManager();
    Part* part = new Part(1, "shell");
    MatLinElastIsotropic* material = new MatLinElastIsotropic(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    PropertyShell_NURBS_KL* shell = new PropertyShell_NURBS_KL(1, true, 0.1, "FULL", 0, 0);
    DesignElement2D* element = new DesignElement2D(1, part, material, shell, patch(2));
    element->set_refine_par({0, 0, r, r}, {{}, {}});
    const auto start = std::chrono::steady_clock::now();
    int counter = 0;
    element->mesh_Yourself(&counter);
    element->set_FE_Nodes(registry);
    const std::size_t spans = element->get_Knot_Spans().size();
    const double t = seconds_Since(start);
    std::printf("%.4f %zu nodes %zu spans\n", t, registry->nodes().size(), spans);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "interpolated") == 0) {
        run_Interpolated(std::atoi(argv[2]));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "isogeometric") == 0) {
        run_Isogeometric(std::atoi(argv[2]));
        return 0;
    }
    std::vector<int> sizes;
    for (int a = 1; a < argc; ++a) sizes.push_back(std::atoi(argv[a]));
    if (sizes.empty()) sizes = {100, 300};
    for (const char* form : {"interpolated", "isogeometric"})
        for (int r : sizes) {
            double best = -1.0;
            std::string counts;
            for (int repeat = 0; repeat < 3; ++repeat) {
                const std::string command = std::string(argv[0]) + " " + form + " " + std::to_string(r);
                FILE* pipe = popen(command.c_str(), "r");
                if (!pipe) return 1;
                char line[256] = {0};
                if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
                pclose(pipe);
                char* rest = nullptr;
                const double t = std::strtod(line, &rest);
                if (best < 0 || t < best) best = t;
                counts = rest ? rest : "";
                if (!counts.empty() && counts.back() == '\n') counts.pop_back();
            }
            std::printf("%-12s r = %4d:%s  %.3f s\n", form, r, counts.c_str(), best);
        }
    return 0;
}
