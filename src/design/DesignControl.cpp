#include "design/DesignControl.h"

#include "design/DesignElement2D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

DesignControl::DesignControl() : n_Design_Elements(0) {}

void DesignControl::add_Design_Element(DesignElementBasis* element) {
    Design_Elements.push_back(element);
    ++n_Design_Elements;
}

DesignElement2D* DesignControl::get_DesignEl2D_to_Patch_ID(int patch_id) {
    for (DesignElementBasis* element : Design_Elements) {
        if (element->get_Nurbs_Patch2D()->get_ID() != patch_id) continue;
        if (DesignElement2D* element2d = dynamic_cast<DesignElement2D*>(element)) return element2d;
        break;
    }
    rError("Error in DesignControl::get_DesignEl2D_to_Patch_ID:");
    rError("Patch %i can not be found in any Designelement!", patch_id);
    olvex_Fatal_Exit();
}

void DesignControl::create_FE_Model(GlobalObjectManager* registry) {
    if (n_Design_Elements < 1) return;

    int node_counter = 0;
    for (DesignElementBasis* element : Design_Elements) element->mesh_Yourself(&node_counter);

    for (DesignElementBasis* element : Design_Elements) element->set_FE_Nodes(registry);

    // Indexed loop: the list may grow while the elements are created.
    int element_counter = 0;
    for (std::size_t e = 0; e < Design_Elements.size(); ++e)
        Design_Elements[e]->set_FE_Elements(registry, &element_counter);
}
