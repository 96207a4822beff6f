// Plot script and input-block export of a patch.

#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "math/NURBS_Toolbox/NurbsWriterTools.h"
#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <sstream>

using nurbs_writer::fmt;

// Samples the surface and the points of interest first, then builds the script text in memory and
// hands it to the file writer in one piece. The figures show the surface, the control net and, if
// points are given, the tangents and slopes there.
void Nurbs2D::write_Matlab_Script(std::string stem, int n, const NurbsMatrix& poi) const {
    if (n < 0) {
        rWarning("NURBS 2D: negative sampling count %d for the plot script; the first knots alone are sampled", n);
        n = 0;
    }
    // M_Knot_U - P_Deg equals N_Ctrl + 1, the index of the knot that ends the parameter range.
    // With N_Ctrl = 3 and P_Deg = 2 the last knot index is 6 and the range ends at knot 4.
    const NurbsVector U_Vec = nurbs_writer::sampling_Parameters(U_Knot(0), U_Knot(M_Knot_U - P_Deg), n);
    const NurbsVector V_Vec = nurbs_writer::sampling_Parameters(V_Knot(0), V_Knot(M_Knot_V - Q_Deg), n);
    // One count serves both directions, so U_Vec and V_Vec must be equally long; both are made
    // with the same n.
    const std::size_t count = U_Vec.size();
    std::vector<NurbsMatrix> grid(3, NurbsMatrix(count, count));
    for (std::size_t r = 0; r < count; ++r)
        for (std::size_t c = 0; c < count; ++c) {
            const NurbsVector S = eval_Surface_Point(U_Vec(r), V_Vec(c));
            for (int k = 0; k < 3; ++k) grid[k](r, c) = S(k);
        }
    // A matrix with fewer than two columns holds no (u, v) pairs and counts as no points, which
    // also leaves out figure 3.
    const std::size_t npoi = poi.size2() >= 2 ? poi.size1() : 0;
    std::vector<NurbsVector> poi_points, poi_du, poi_dv;
    for (std::size_t k = 0; k < npoi; ++k) {
        poi_points.push_back(eval_Surface_Point(poi(k, 0), poi(k, 1)));
        std::vector<NurbsVector> T;
        // T[0] is dS/du and T[1] is dS/dv; they end up as columns 1 and 2 of the _Grad matrices.
        eval_Surface_Tangents(T, poi(k, 0), poi(k, 1));
        poi_du.push_back(T[0]);
        poi_dv.push_back(T[1]);
    }

    const std::string file_name = nurbs_writer::file_Name(stem, ".m");
    std::ostringstream out;
    const char* hyphens = nurbs_writer::hyphen_Line();
    out << "clear all\n" << hyphens << "\n%\tDATA SECTION\n" << hyphens << "\n% Parameter Vector\n";
    out << "U_Vec = [ \t";
    for (std::size_t i = 0; i < count; ++i) out << fmt(U_Vec(i)) << "\t";
    out << "];\n";
    out << "V_Vec = [ \t";
    for (std::size_t i = 0; i < count; ++i) out << fmt(V_Vec(i)) << "\t";
    out << "];\n";

    const char* axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        out << "% Surface mesh " << axes[k] << ":\n" << axes[k] << "_Coo = [\n";
        // Matrix rows follow u and columns follow v, and the control mesh below keeps the same
        // orientation.
        for (std::size_t r = 0; r < count; ++r) {
            for (std::size_t c = 0; c < count; ++c) out << "\t" << fmt(grid[k](r, c)) << "\t";
            out << ";\n";
        }
        out << "];\n";
    }
    for (int k = 0; k < 3; ++k) {
        out << "% Control mesh " << axes[k] << ":\n" << axes[k] << "_Ctrl = [\n";
        for (int i = 0; i <= N_Ctrl; ++i) {
            for (int j = 0; j <= M_Ctrl; ++j) {
                const CtrlPt* P = Ctrl_Net[i][j];
                // The net is plotted in Cartesian coordinates, so the weight is divided out of the
                // homogeneous ones.
                const double value = (k == 0 ? P->xw : (k == 1 ? P->yw : P->zw)) / P->w;
                out << "\t" << fmt(value) << "\t";
            }
            out << ";\n";
        }
        out << "];\n";
    }
    for (int k = 0; k < 3; ++k) {
        out << "% Point of interest " << axes[k] << ":\n" << axes[k] << "_Poi = [\n";
        // All points go into a single row without semicolons, which the script reads as X_Poi(i).
        for (const NurbsVector& S : poi_points) out << "\t" << fmt(S(k)) << "\t";
        out << "];\n";
    }
    for (int k = 0; k < 3; ++k) {
        out << "% Gradient at point of interest " << axes[k] << ":\n" << axes[k] << "_Grad = [\n";
        // Here each point gets a row of its own, because the script addresses the gradients as
        // (i,1) for u and (i,2) for v.
        for (std::size_t p = 0; p < npoi; ++p) out << "\t" << fmt(poi_du[p](k)) << "\t" << fmt(poi_dv[p](k)) << ";\n";
        out << "];\n";
    }
    out << hyphens << "\n%\tDATA SECTION\n" << hyphens << "\n";
    out << "figure(1);\nsurface(X_Coo,Y_Coo,Z_Coo);\nview(-45,30);\nxlabel('x-axis');\nylabel('y-axis');\n"
           "zlabel('z-axis');\n";
    out << "figure(2);\nhold on;\nmesh(X_Ctrl,Y_Ctrl,Z_Ctrl);\n";
    out << "for i=1:" << (N_Ctrl + 1) << "\n";
    out << "\tfor j=1:" << (M_Ctrl + 1) << "\n";
    out << "\t\tplot3(X_Ctrl(i,j),Y_Ctrl(i,j),Z_Ctrl(i,j),'s','MarkerEdgeColor','k','MarkerFaceColor','g');\n";
    // Matlab counts from 1 while the labels subtract 1, so Ctrl_Net[0][2], stored at X_Ctrl(1,3),
    // is labelled P0,2.
    out << "\ttext(X_Ctrl(i,j),Y_Ctrl(i,j),Z_Ctrl(i,j),\t['  P',num2str(i-1),',',num2str(j-1)]);\n";
    out << "\tend\nend\n";
    out << "view(150,30);\nxlabel('x-axis');\nylabel('y-axis');\nzlabel('z-axis');\nhold off;\n";
    // The loops of this figure read the point and gradient matrices, which are empty when there
    // are no points.
    if (npoi > 0) {
        out << "figure(3);\nhold on;\nsurface(X_Coo,Y_Coo,Z_Coo);\n";
        out << "for i=1:" << npoi << "\n";
        // Each arrow runs from the point to the point plus the unscaled derivative, so its length
        // shows the size of the tangent.
        const char* arrows[] = {"xDir_u = [ X_Poi(i),X_Poi(i)+X_Grad(i,1)];",
                                "yDir_u = [ Y_Poi(i),Y_Poi(i)+Y_Grad(i,1)];",
                                "zDir_u = [ Z_Poi(i),Z_Poi(i)+Z_Grad(i,1)];",
                                "xDir_v = [ X_Poi(i),X_Poi(i)+X_Grad(i,2)];",
                                "yDir_v = [ Y_Poi(i),Y_Poi(i)+Y_Grad(i,2)];",
                                "zDir_v = [ Z_Poi(i),Z_Poi(i)+Z_Grad(i,2)];",
                                "plot3(xDir_u,yDir_u,zDir_u,'x-g','LineWidth',1.5);",
                                "text(xDir_u(2),yDir_u(2),zDir_u(2),'dSdu');",
                                "plot3(xDir_v,yDir_v,zDir_v,'x-g','LineWidth',1.5);",
                                "text(xDir_v(2),yDir_v(2),zDir_v(2),'dSdv');"};
        for (const char* line : arrows) out << "\t" << line << "\n";
        out << "end\n";
        out << "for i=1:" << npoi << "\n";
        // By the chain rule (dz/du, dz/dv) = J (dz/dx, dz/dy), with the u derivatives of x and y
        // in the first row. For x = 2u, y = v, z = 4u, J is diag(2, 1) and gradZ is (4, 0), which
        // gives dz/dx = 2 and dz/dy = 0. J must be invertible, so the tangent plane must not be
        // vertical.
        out << "\tJ = [\n\t\t X_Grad(i,1),Y_Grad(i,1);\n\t\t X_Grad(i,2),Y_Grad(i,2);\n\t];\n";
        // These lines go one unit along x or y and rise by the slope, so their steepness can be
        // compared with the surface.
        const char* slopes[] = {"gradZ = [ Z_Grad(i,1);Z_Grad(i,2)];",
                                "spatialDers = inv(J)*gradZ;",
                                "xDir_x = [ X_Poi(i),X_Poi(i)+1.00];",
                                "yDir_x = [ Y_Poi(i),Y_Poi(i)];",
                                "zDir_x = [ Z_Poi(i),Z_Poi(i)+spatialDers(1)];",
                                "xDir_y = [ X_Poi(i),X_Poi(i)];",
                                "yDir_y = [ Y_Poi(i),Y_Poi(i)+1.0];",
                                "zDir_y = [ Z_Poi(i),Z_Poi(i)+spatialDers(2)];",
                                "plot3(xDir_x,yDir_x,zDir_x,'x-r','LineWidth',1.5);",
                                "text(xDir_x(2),yDir_x(2),zDir_x(2),'dzdx');",
                                "plot3(xDir_y,yDir_y,zDir_y,'x-r','LineWidth',1.5);",
                                "text(xDir_y(2),yDir_y(2),zDir_y(2),'dzdy');"};
        for (const char* line : slopes) out << "\t" << line << "\n";
        out << "end\nview(-45,30);\nxlabel('x-axis');\nylabel('y-axis');\nzlabel('z-axis');\nhold off;\n";
    }
    checked_file::write_Text(file_name, out.str(), "Nurbs2D::write_Matlab_Script");
}

// Writes three linked parts: the topology, the setup with degrees and knots, and the control
// points. All three carry the patch ID, and the topology names the other two by it, so the ID must
// be the same throughout.
void Nurbs2D::write_Nurbs_Block(std::string stem) const {
    const std::string file_name = nurbs_writer::file_Name(stem, ".txt");
    std::ostringstream out;
    const std::string hashes = "!" + std::string(67, '#');
    const std::string equals = "!" + std::string(67, '=');
    out << hashes << "\n";
    out << "!####                        NURBS-BLOCK                        ####\n";
    out << hashes << "\n";
    out << "NURBS_TOP " << id << " : NURBS_2D\n";
    out << "CTRL_PTS = CTRL_PTS_DEF " << id << "\n";
    out << "CTRL_NET = AUTO\n";
    out << "SETUP = NURBS_SETUP " << id << "\n";
    out << equals << "\n";
    out << "NURBS_SETUP " << id << ": NURBS_SETUP_2D\n";
    out << " RDIM =  " << 3 << "\n";
    // NCTRL and MCTRL are highest indices, not counts: the value 3 stands for 4 points in that
    // direction, as in the constructor's pu and pv.
    out << " NCTRL = " << N_Ctrl << "\n";
    out << " MCTRL = " << M_Ctrl << "\n";
    out << " PDEG =  " << P_Deg << "\n";
    out << " QDEG =  " << Q_Deg << "\n";
    out << " UKNOT = ";
    // The separator is put before each knot but the first, so the list has no trailing comma.
    for (std::size_t j = 0; j < U_Knot.size(); ++j) out << (j > 0 ? ", " : "") << fmt(U_Knot(j));
    out << "\n VKNOT = ";
    for (std::size_t j = 0; j < V_Knot.size(); ++j) out << (j > 0 ? ", " : "") << fmt(V_Knot(j));
    out << "\n" << equals << "\n";
    // The control-point lines are read only inside a CTRL_PTS_DEF block,
    // which the topology above refers to by the patch ID.
    out << "CTRL_PTS_DEF " << id << "\n";
    // u runs fastest, the order in which rebuild_Net numbers new points, so the IDs of a refined
    // patch appear as 1, 2, 3 and so on.
    for (int j = 0; j <= M_Ctrl; ++j)
        for (int i = 0; i <= N_Ctrl; ++i) {
            const CtrlPt* P = Ctrl_Net[i][j];
            // Cartesian coordinates and the weight are written, not the weighted xw, yw, zw.
            out << " CTRLPT  " << P->id << "  " << fmt(P->x) << "  " << fmt(P->y) << "  " << fmt(P->z) << "  "
                << fmt(P->w) << "\n";
        }
    checked_file::write_Text(file_name, out.str(), "Nurbs2D::write_Nurbs_Block");
}
