// Times the two geometry writers at two mesh sizes, r = 150 and 300 (or the
// sizes given), to show that both are linear in the mesh size:
//   - Nastran bulk data (GEOM 1) of a plate of r x r four-node quads over
//     2 x 1, driven through the writer interface as a problem does: every
//     node, every element, then the write of the files;
//   - NURBS geometry text of one design patch of r x r spans, meshed
//     interpolated (Quad1, a bilinear patch of (r + 1)^2 points) and
//     isogeometric (degree 2, (r + 2)^2 points): the write_geometry call.
//
//   bench_bulk_nurbs_writers [r ...]
//
// The files go to a scratch folder under /tmp, removed at the end. The best
// of three writes is reported.

#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "design/DesignControl.h"
#include "design/DesignElement2D.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/property/PropertyQuad1.h"
#include "fem_kernel/property/PropertyShell_NURBS_KL.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/nastran/OutputNastran.h"
#include "output/rhino/OutputRhino.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long file_Size(const std::string& name) {
    struct stat s;
    return stat(name.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

double time_Nastran(const std::string& prefix, int r) {
    OutputNastran writer(1, "plate", prefix, 1, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    const int row = r + 1;
    for (int j = 0; j <= r; ++j)
        for (int i = 0; i <= r; ++i)
            writer.write_Node_Geometry(j * row + i + 1, {2.0 * i / r, 1.0 * j / r, 0.0}, 0, 0);
    int id = 0;
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < r; ++i) {
            const int n = j * row + i + 1;
            writer.write_Element_Topology(++id, {n, n + 1, n + row + 1, n + row}, "plate", 1, 6, 1);
        }
    writer.write_Output_Files();
    return seconds_Since(start);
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

double time_Rhino(const std::string& prefix, DesignElement2D* element, int r) {
    element->set_refine_par({0, 0, r, r}, {{}, {}});
    int counter = 0;
    element->mesh_Yourself(&counter);
    DesignControl design;
    design.add_Design_Element(element);
    Domain domain(1, {});
    domain.set_DesignControl(&design);
    OutputRhino writer(1, "patch", prefix, 1, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0, 0, 0, 0);
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        writer.write_geometry(&domain, 0, 0);
        best = std::min(best, seconds_Since(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    if (sizes.empty()) sizes = {150, 300};
    char templ[] = "/tmp/olvex_bench_writers_XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const std::string prefix = std::string(templ) + "/";

    new GlobalObjectManager();
    Part* part = new Part(1, "plate");
    MatLinElastIsotropic* material = new MatLinElastIsotropic(1, 1000.0, 0.3, 0.0, 0.0, 0.0);
    PropertyQuad1* quad = new PropertyQuad1(1, "FULL", 0, 0.1, "PSTRESS");
    PropertyShell_NURBS_KL* shell = new PropertyShell_NURBS_KL(2, true, 0.1, "FULL", 0, 0);

    for (int r : sizes) {
        double best = 1e30;
        for (int k = 0; k < 3; ++k) best = std::min(best, time_Nastran(prefix, r));
        std::printf("Nastran GEOM 1, %d x %d quads (%d nodes): %.4f s, %ld + %ld bytes\n", r, r, (r + 1) * (r + 1),
                    best, file_Size(prefix + "plate.nodes.nas"), file_Size(prefix + "plate.elements.nas"));
        const double interpolated = time_Rhino(prefix, new DesignElement2D(1, part, material, quad, patch(1)), r);
        std::printf("NURBS geometry, %d x %d spans, interpolated (%d points): %.4f s, %ld bytes\n", r, r,
                    (r + 1) * (r + 1), interpolated, file_Size(prefix + "patch.georhino.txt"));
        const double isogeometric = time_Rhino(prefix, new DesignElement2D(2, part, material, shell, patch(2)), r);
        std::printf("NURBS geometry, %d x %d spans, isogeometric (%d points): %.4f s, %ld bytes\n", r, r,
                    (r + 2) * (r + 2), isogeometric, file_Size(prefix + "patch.georhino.txt"));
    }
    std::system(("rm -rf '" + std::string(templ) + "'").c_str());
    return 0;
}
