#include "support/BucklingTensionModels.h"

#include <sstream>

namespace olvex_test {

namespace {

const char* const kHeader =
    "PC-OUT 1 : GID\n  GEOM = 1  DISP = 1\n\n"
    "PC-SOLVER 1 : EIGEN_SUBSPACE_IT\n  MAX_NUM_ITER = 500  REL_TOLERANCE = 1e-12\n\n"
    "PC-SOLVER 2 : SANDIA_LDL\n\n";

std::string analysis(int num_root) {
    std::ostringstream s;
    s << "\nLD-CURVE 1 TYPE = DISCRETE\n  TIME = 0.0 VAL = 1.0\n  TIME = 1.0 VAL = 1.0\n\n"
      << "LD-COM 1\n  TYPE = LD-NODE 1 FAC = 1.0\n  TYPE = BC-DIRICHLET 1\n\nEL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n\n"
      << "PC-ANALYSIS 1 : LINEAR_BUCKLING\n  EIGEN_SOLVER = PC-SOLVER 1\n  LINEAR_SOLVER = PC-SOLVER 2\n"
      << "  OUTPUT = PC-OUT 1\n  COMPCASE = LD-COM 1\n  DOMAIN = EL-DOMAIN 1\n  NUM_ROOT = " << num_root
      << "\n\nPC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n";
    return s.str();
}

// "EL-TOP 1": the nx x ny quads of a grid whose node (i, j) is
// j (nx + 1) + i + 1.
void write_Grid_Quads(std::ostringstream& s, int nx, int ny) {
    auto id = [nx](int i, int j) { return j * (nx + 1) + i + 1; };
    s << "\nEL-TOP 1\n";
    int e = 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            s << "  NEL " << e++ << " 1 1 " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
              << id(i, j + 1) << "\n";
}

}  // namespace

std::string arched_Strip(double h) {
    const int nx = 16, ny = 4;
    const double L = 4.0, b = 1.0;
    auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << kHeader << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1000.0  NUE = 0.0  DENS = 0.0\n\n"
      << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.1\n"
      << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\nEL-PART 1 NAME = strip\n\nND-COOR\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = L * i / nx;
            s << "  NODE " << id(i, j) << " X " << x << " Y " << b * j / ny << " Z " << 4.0 * h * x * (L - x) / (L * L)
              << "\n";
        }
    write_Grid_Quads(s, nx, ny);
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= ny; ++j)
        s << "  NODE " << id(0, j) << " DISP_X DISP_Y DISP_Z DIR_DIFF_SHELL8_X DIR_DIFF_SHELL8_Y DIR_DIFF_SHELL8_Z\n"
          << "  NODE " << id(nx, j) << " DISP_Y DISP_Z\n";
    s << "\nLD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int j = 0; j <= ny; ++j)
        s << "  NODE " << id(nx, j) << " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = "
          << (j == 0 || j == ny ? 0.5 : 1.0) / ny << "\n";
    return s.str() + analysis(4);
}

std::string shear_Plate(int n) {
    const double a = 1.0;
    auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
    std::ostringstream s;
    s.precision(17);
    s << kHeader << "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n  EMOD = 1e4  NUE = 0.3  DENS = 0.0\n\n"
      << "EL-PROP 1 : SHELL8\n  MAT = EL-MAT 1  INT_TYPE_SHELL8 = FULL  THICKNESS = 0.01\n"
      << "  EAS = 4, 0, 1, 0, 0  ANS = Q  FORCE = XYZ\n\nEL-PART 1 NAME = plate\n\nND-COOR\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            s << "  NODE " << id(i, j) << " X " << a * i / n << " Y " << a * j / n << " Z 0\n";
    write_Grid_Quads(s, n, n);
    s << "\nBC-DIRICHLET 1 : SPC-ZERO\n";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool x_Edge = i == 0 || i == n, y_Edge = j == 0 || j == n;
            if (!x_Edge && !y_Edge) continue;
            s << "  NODE " << id(i, j) << " DISP_Z" << (x_Edge ? " DIR_DIFF_SHELL8_Y" : "")
              << (y_Edge ? " DIR_DIFF_SHELL8_X" : "") << (i == 0 && j == 0 ? " DISP_X DISP_Y" : "")
              << (i == n && j == 0 ? " DISP_Y" : "") << "\n";
        }
    // Shear flow 1: along +y on x = a, -y on x = 0, +x on y = a, -x on y = 0.
    s << "\nLD-NODE 1 TYPE = FORCE LD-CURVE = LD-CURVE 1\n";
    for (int k = 0; k <= n; ++k) {
        const double f = (k == 0 || k == n ? 0.5 : 1.0) * a / n;
        s << "  NODE " << id(n, k) << " D1 = 0.0 D2 = 1.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(0, k) << " D1 = 0.0 D2 = -1.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(k, n) << " D1 = 1.0 D2 = 0.0 D3 = 0.0 VAL = " << f << "\n"
          << "  NODE " << id(k, 0) << " D1 = -1.0 D2 = 0.0 D3 = 0.0 VAL = " << f << "\n";
    }
    return s.str() + analysis(4);
}

}  // namespace olvex_test
