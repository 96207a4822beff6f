#include "input/olvex/InputOlvex.h"

#include "output/LogSinks.h"

#include <cstring>

std::map<int, OutputBasis*> InputOlvex::Output_Map;
std::map<int, MaterialBasis*> InputOlvex::Material_Map;
std::map<int, int> InputOlvex::PropertyMaterial_Map;
std::map<int, PropertyMembrane1*> InputOlvex::MembraneProperty_Map;
std::map<int, PropertyShell8*> InputOlvex::Shell8Property_Map;
std::map<int, PropertyShell_NURBS_KL*> InputOlvex::NurbsKLProperty_Map;
std::map<int, Domain*> InputOlvex::Domain_Map;
std::map<int, MeshSet*> InputOlvex::ElementSet_Map;
std::map<int, MeshSet*> InputOlvex::NodeSet_Map;
std::map<int, LoadCurveBasis*> InputOlvex::LoadCurve_Map;
std::map<int, NodeLoad*> InputOlvex::NodeLoad_Map;
std::map<int, CompCase*> InputOlvex::CompCase_Map;
std::map<int, AnalysisBasis*> InputOlvex::Analysis_Map;
std::map<int, ModelOrderReductionBasis*> InputOlvex::ReducedModel_Map;
std::map<int, MeshRegularBasis*> InputOlvex::MeshRegularization_Map;
std::map<int, Interface*> InputOlvex::Interface_Map;
std::map<int, std::vector<CtrlPt*>> InputOlvex::CtrlPt_Map;
std::map<int, std::vector<std::vector<int>>> InputOlvex::CtrlNet_Map;
std::map<int, std::vector<std::vector<double>>> InputOlvex::NurbsSetup_Knot_Map;
std::map<int, std::vector<std::vector<int>>> InputOlvex::NurbsSetup_Degree_Map;
std::map<int, Nurbs1D*> InputOlvex::Nurbs1D_Map;
std::map<int, Nurbs2D*> InputOlvex::Nurbs2D_Map;
std::map<int, std::vector<double>> InputOlvex::DesignNode_Map;
std::map<int, DesignElement2D*> InputOlvex::DesignElement_Map;
std::map<int, DesignSupport*> InputOlvex::DesignSupport_Map;
std::map<int, DesignLoad*> InputOlvex::DesignLoad_Map;

InputOlvex::InputOlvex(GlobalObjectManager* registry, std::string name)
    : InputBasis(registry), file_name(std::move(name)) {
    const std::string text = open_And_Read(input_file, file_name, "InputOlvex::InputOlvex");
    set_Buffer(strip_Comments(text));

    // Find the node and element blocks; every other section searches the rest.
    read_Nodes(true);
    read_Elements(true);
    comp_Remaining_Ranges();
}

InputOlvex::~InputOlvex() { input_file.close(); }

void InputOlvex::locate_Mesh_Blocks() {
    mesh_blocks.clear();  // a second pre-scan must not list the blocks twice
    read_Nodes(true);
    read_Elements(true);
    comp_Remaining_Ranges();
}

std::string InputOlvex::strip_Comments(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = p;
        while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
        const char* bang = static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(eol - p)));
        if (bang != p) {
            out.append(p, bang ? bang : eol);
            out += '\n';
        }
        if (eol < end) eol += (*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1;
        p = eol;
    }
    return out;
}
