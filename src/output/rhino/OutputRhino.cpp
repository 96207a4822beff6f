#include "output/rhino/OutputRhino.h"

#include "control/Domain.h"
#include "design/DesignControl.h"
#include "design/DesignElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/NURBS_Toolbox/CtrlPt.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <ios>
#include <sstream>
#include <vector>

namespace {

const char* const RHINO_HEADER = "Rhino Post Results File 1.0\n";

bool is_On(int switch_value) { return switch_value == 1; }

const char* const kGeometryHeading = "Error in OutputRhino::write_geometry:";

// The knots separated by ", ".
void write_Knots(std::ostringstream& out, const NurbsVector& knots) {
    for (std::size_t k = 0; k < knots.size(); ++k) {
        if (k > 0) out << ", ";
        out << knots(k);
    }
    out << "\n";
}

}  // namespace

OutputRhino::OutputRhino(int id, std::string stem_, std::string path_prefix_, int geom, int disp, int stress,
                         int prec, int pure_grad, int smooth_grad, int design_update, int design_variable,
                         int filter_function, int variable_bound, int opt_design, int domain_decomp,
                         int spread_files, int append, int fpn, double value_offset_, int support_force,
                         int nodal_director_ref, int nodal_director_act, int temperature)
    : OutputGid(id, stem_, path_prefix_, geom, disp, stress, prec, pure_grad, smooth_grad, design_update,
                design_variable, filter_function, variable_bound, opt_design, domain_decomp, spread_files, append,
                fpn, value_offset_, support_force, nodal_director_ref, nodal_director_act, temperature) {
    const char* op = "OutputRhino::OutputRhino";
    const std::string result_file = get_Result_File_Name();

    // The mesh goes to the geometry file, which is always started afresh.
    if (is_On(GEOM)) {
        const std::string geometry_file = get_Geometry_File_Name();
        data_type_files[OutputDataType::MESH_NODES] = geometry_file;
        data_type_files[OutputDataType::MESH_ELEMENTS] = geometry_file;
        empty_File(geometry_file, op);
    }
    const int result_switches[3][2] = {{DISP, OutputDataType::DOF_RESULTS},
                                       {SUPPORT_FORCE, OutputDataType::SUPPORT_FORCES},
                                       {STRESS, OutputDataType::GP_STRESSES}};
    for (const auto& entry : result_switches) {
        if (!is_On(entry[0])) continue;
        data_type_files[entry[1]] = result_file;
        if (!is_On(APPEND)) empty_File(result_file, op);
    }

    // The result file is headed anew; the nodal directors alone leave it
    // with the GiD header.
    const int all_result_switches[] = {PURE_GRAD,   SMOOTH_GRAD,   DESIGN_UPDATE, DESIGN_VARIABLE, FILTER_FUNCTION,
                                       OPT_DESIGN, DOMAIN_DECOMP, SUPPORT_FORCE, STRESS,          DISP};
    int results_on = 0;
    for (int s : all_result_switches)
        if (is_On(s)) ++results_on;
    if (results_on > 0 && !is_On(APPEND)) {
        empty_File(result_file, op);
        append_To_File(result_file, RHINO_HEADER, op);
    }
    // The side files again with this writer's header. An appended result
    // file already holds its include line from the GiD set-up.
    set_Up_Side_Files(op, RHINO_HEADER, !is_On(APPEND));
}

bool OutputRhino::write_geometry(Domain* domain, int, int data_type) {
    DesignControl* design = domain ? domain->get_DesignControl() : nullptr;
    if (!design)
        OLVEX_FAIL_LINES(kGeometryHeading,
                         olvex_log::format("In Domain %d no Design Control defined!", domain ? domain->get_ID() : 0));
    const std::vector<DesignElementBasis*> elements = design->get_Design_Elements();
    const std::string file_name = get_File_Of_Data_Type(data_type);
    if (file_name.empty()) return false;

    std::ostringstream out;
    out.precision(PREC);
    out.setf(FPN == 1 ? std::ios::fixed : std::ios::scientific, std::ios::floatfield);
    const std::string hashes = "!" + std::string(67, '#') + "\n";
    const std::string equals = "!" + std::string(67, '=') + "\n";

    for (DesignElementBasis* element : elements) {
        if (element->get_DesignElement_Type() != "DesignElement2D") continue;
        const Nurbs2D* patch = element->get_Nurbs_Patch2D_refined();
        if (!patch)
            OLVEX_FAIL_LINES(kGeometryHeading,
                             olvex_log::format("Design element %d has no refined patch; it has not been meshed!",
                                               element->get_ID()));
        const int id = patch->get_ID();
        const int n = patch->get_N_Ctrl(), m = patch->get_M_Ctrl();
        const Nurbs2D::CtrlNet net = patch->get_Ctrl_Net();
        std::vector<std::vector<Node*>> grid;
        element->get_MeshNodes(grid, 0, 0, 0);
        // The mesh-node grid lies parallel to the control net.
        bool grid_fits = static_cast<int>(grid.size()) > n;
        for (int i = 0; grid_fits && i <= n; ++i) grid_fits = static_cast<int>(grid[i].size()) > m;
        if (!grid_fits)
            OLVEX_FAIL_LINES(kGeometryHeading,
                             olvex_log::format("The mesh nodes of design element %d do not cover the control net of "
                                               "its refined patch %d!",
                                               element->get_ID(), id));

        out << hashes << "!####                        NURBS-BLOCK                        ####\n" << hashes;
        out << "NURBS_TOP " << id << " : NURBS_2D\n";
        out << "CTRL_PTS = CTRL_PTS_DEF " << id << "\n";
        out << "CTRL_NET = AUTO\n";
        out << "SETUP = NURBS_SETUP " << id << "\n";
        out << equals;
        out << "NURBS_SETUP " << id << ": NURBS_SETUP_2D\n";
        out << " RDIM =  " << 3 << "\n";
        out << " NCTRL = " << n << "\n";
        out << " MCTRL = " << m << "\n";
        out << " PDEG =  " << patch->get_P_Deg() << "\n";
        out << " QDEG =  " << patch->get_Q_Deg() << "\n";
        out << " UKNOT = ";
        write_Knots(out, patch->get_Knot_Vector_U());
        out << " VKNOT = ";
        write_Knots(out, patch->get_Knot_Vector_V());
        out << equals;
        // The control-point lines are read only inside a CTRL_PTS_DEF block,
        // which the topology above refers to by the patch ID.
        out << "CTRL_PTS_DEF " << id << "\n";
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i) {
                const CtrlPt* point = net[i][j];
                out << " CTRLPT  " << grid[i][j]->get_ID() << "  " << point->x << "  " << point->y << "  "
                    << point->z << "  " << point->w << "\n";
            }
    }

    checked_file::write_Text(file_name, out.str(), "OutputRhino::write_geometry");
    return true;
}
