#include "design/DesignElementBasis.h"

#include "output/LogSinks.h"

int DesignElementBasis::max_Id = 0;

DesignElementBasis::DesignElementBasis(int id, Part* part_, MaterialBasis* material_, PropertyBasis* property_)
    : ID(id), part(part_), material(material_), property(property_) {
    if (id > max_Id) max_Id = id;
}

void DesignElementBasis::set_refine_par(std::vector<int>, std::vector<std::vector<double>>) {}

bool DesignElementBasis::set_Load(GlobalObjectManager*, std::vector<Node*>&, std::vector<std::vector<double>>&,
                                  const std::vector<std::vector<bool>>&, std::vector<std::vector<double>>&,
                                  std::vector<double>&, double, const std::vector<double>&, const std::string&) {
    return false;
}

Nurbs1D* DesignElementBasis::get_Nurbs_Patch1D() {
    OLVEX_FAIL_LINES(olvex_log::heading("DesignElementBasis::get_Nurbs_Patch1D"), "Nurbs1D not defined!");
}
Nurbs1D* DesignElementBasis::get_Nurbs_Patch1D_refined() {
    OLVEX_FAIL_LINES(olvex_log::heading("DesignElementBasis::get_Nurbs_Patch1D_refined"), "Nurbs1D not defined!");
}
Nurbs2D* DesignElementBasis::get_Nurbs_Patch2D() {
    OLVEX_FAIL_LINES(olvex_log::heading("DesignElementBasis::get_Nurbs_Patch2D"), "Nurbs2D not defined!");
}
Nurbs2D* DesignElementBasis::get_Nurbs_Patch2D_refined() {
    OLVEX_FAIL_LINES(olvex_log::heading("DesignElementBasis::get_Nurbs_Patch2D_refined"), "Nurbs2D not defined!");
}
