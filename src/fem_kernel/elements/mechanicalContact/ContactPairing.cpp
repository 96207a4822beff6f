#include "fem_kernel/elements/mechanicalContact/ContactPairing.h"

#include "control/Part.h"
#include "fem_kernel/elements/mechanicalContact/ElementContactTri.h"
#include "fem_kernel/elements/mechanicalContact/Surface.h"
#include "fem_kernel/node/Node.h"
#include "math/MathTools.h"
#include "output/LogSinks.h"

#include <utility>

namespace {

using Vector3 = ElementBasis::Vector3;

}  // namespace

ContactPairing::ContactPairing(int id, Surface* slave_surface, Surface* master_surface,
                               ContactInteraction* contact_interaction, std::string tracking_kind,
                               std::string discretization_kind)
    : ID(id),
      slave(slave_surface),
      master(master_surface),
      interaction(contact_interaction),
      tracking(std::move(tracking_kind)),
      discretization(std::move(discretization_kind)),
      contact_part(new Part(1, "Contact_Part " + std::to_string(id))),
      empty_warned(false) {
    if (tracking == "FINITE-SLIDING")
        rWarning("CONTACT-TRACKING type FINITE-SLIDING not implemented yet switching to SMALL-SLIDING");
}

ContactPairing::~ContactPairing() { release_Contact_Elements(); }

void ContactPairing::release_Contact_Elements() {
    for (auto it = contact_elements.rbegin(); it != contact_elements.rend(); ++it) delete *it;
    contact_elements.clear();
    contact_part->set_Element_Ids({});
}

std::vector<ElementBasis*> ContactPairing::get_Contact_Elements() const {
    return std::vector<ElementBasis*>(contact_elements.begin(), contact_elements.end());
}

int ContactPairing::perform_contact_search(std::vector<ElementBasis*>& elements) {
    release_Contact_Elements();
    const std::vector<Node*>& slave_nodes = slave->nodes_View();
    const std::vector<ElementBasis*>& master_elements = master->elements_View();
    rDebug("Number of slave nodes: %i", static_cast<int>(slave_nodes.size()));
    rDebug("Number of master surfaces: %i", static_cast<int>(master_elements.size()));
    if ((slave_nodes.empty() || master_elements.empty()) && !empty_warned) {
        // Without slave nodes or master elements the pairing can never act:
        // say so once rather than build nothing in silence.
        empty_warned = true;
        rWarning("Warning in ContactPairing::perform_contact_search:");
        if (slave_nodes.empty())
            rWarning("CONTACT-PAIR %i: slave surface %i holds no nodes; the pairing creates no contact elements.",
                     ID, slave->get_ID());
        if (master_elements.empty())
            rWarning("CONTACT-PAIR %i: master surface %i holds no elements; the pairing creates no contact elements.",
                     ID, master->get_ID());
    }

    // The master triangles in their current positions, once per search.
    struct Triangle {
        bool usable;
        std::vector<Node*> nodes;  // m1, m2, m3
        Vector3 x1, a1, a2;
        double G11, G12, G22;
    };
    std::vector<Triangle> triangles(slave_nodes.empty() ? 0 : master_elements.size());
    for (size_t e = 0; e < master_elements.size(); ++e) {
        ElementBasis* element = master_elements[e];
        const std::vector<Node*>& element_nodes = element->get_Nodes();
        const size_t count = element_nodes.size();
        Triangle& t = triangles[e];
        t.usable = (count == 3 && element->get_Element_Type() == 5) || (count == 4 && element->get_Element_Type() == 1);
        if (!t.usable) continue;
        t.nodes.assign(element_nodes.begin(), element_nodes.begin() + 3);
        t.x1 = contact_Current_Position(t.nodes[0]);
        t.a1 = contact_Current_Position(t.nodes[1]) - t.x1;
        t.a2 = contact_Current_Position(t.nodes[2]) - t.x1;
        const double g11 = dot_3(t.a1, t.a1), g12 = dot_3(t.a1, t.a2), g22 = dot_3(t.a2, t.a2);
        const double det = g11 * g22 - g12 * g12;
        if (!(det > 0.0)) {
            OLVEX_FAIL_LINES(olvex_log::heading("ContactPairing::perform_contact_search"),
                             olvex_log::format("Master element %d:", element->get_ID()),
                             "Check contact surface definition. The expected triangle seems to be a line", "Exit!");
        }
        t.G11 = g22 / det;
        t.G12 = -g12 / det;
        t.G22 = g11 / det;
    }

    int k = 1;
    for (size_t s = 0; s < slave_nodes.size(); ++s) {
        Node* slave_node = slave_nodes[s];
        const Vector3 x_s = contact_Current_Position(slave_node);
        for (size_t e = 0; e < triangles.size(); ++e) {
            const Triangle& t = triangles[e];
            if (!t.usable) {
                rWarning("Just 3 node master surface contact elements are implemented yet! No contact element will "
                         "be generated");
                continue;
            }
            rDebug("Slave node coords: x=%f y=%f z=%f", x_s(0), x_s(1), x_s(2));
            rDebug("Master node 1 coords: x=%f y=%f z=%f", t.x1(0), t.x1(1), t.x1(2));
            rDebug("Master node 2 coords: x=%f y=%f z=%f", t.x1(0) + t.a1(0), t.x1(1) + t.a1(1), t.x1(2) + t.a1(2));
            rDebug("Master node 3 coords: x=%f y=%f z=%f", t.x1(0) + t.a2(0), t.x1(1) + t.a2(1), t.x1(2) + t.a2(2));
            const Vector3 d = x_s - t.x1;
            const double d1 = dot_3(d, t.a1), d2 = dot_3(d, t.a2);
            const double xi = t.G11 * d1 + t.G12 * d2;
            const double eta = t.G12 * d1 + t.G22 * d2;
            const ShapeFunctionTriaLin shape(xi, eta);
            rDebug("N1: %f | N2: %f | N3: %f | ID: %i | slave_iter: %i | master_iter: %i  ", shape.N[0], shape.N[1],
                   shape.N[2], k, static_cast<int>(s), static_cast<int>(e));
            bool inside = true;
            for (double N : shape.N) inside = inside && N >= 0.0 && N <= 1.0;
            if (!inside) continue;
            contact_elements.push_back(new ElementContactTri(
                k, contact_part.get(), {slave_node, t.nodes[0], t.nodes[1], t.nodes[2]}, interaction));
            ++k;
        }
    }
    rDebug("Contact elements of pairing (ID %i): %i", ID, static_cast<int>(contact_elements.size()));
    elements.insert(elements.end(), contact_elements.begin(), contact_elements.end());
    return 0;
}
