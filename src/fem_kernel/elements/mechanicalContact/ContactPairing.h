#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTPAIRING_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTPAIRING_H

#include <memory>
#include <string>
#include <vector>

class ElementBasis;
class ElementContactTri;
class ContactInteraction;
class Part;
class Surface;

// One CONTACT-PAIR: the nodes of a slave surface against the elements of a
// master surface, with their interaction. Every pairing works as
// node-to-surface contact with small sliding, whatever its tracking and
// discretization say.
//
// The pairing owns the contact elements of its latest search and the part
// "Contact_Part <ID>" (ID 1, not registered) that holds them.
class ContactPairing {
public:
    ContactPairing(int id, Surface* slave, Surface* master, ContactInteraction* interaction, std::string tracking,
                   std::string discretization);
    // Frees the contact elements (which takes them off their nodes).
    ~ContactPairing();
    ContactPairing(const ContactPairing&) = delete;
    ContactPairing& operator=(const ContactPairing&) = delete;

    // The search: replaces the contact elements by one element for every
    // slave node and master triangle into which the node projects (bounds
    // inclusive), numbered from 1, and appends them to `elements`.
    // Master elements are three-node shells (type 5) and four-node
    // tetrahedra (type 1, the triangle of the first three nodes); others are
    // skipped with a warning. Positions are the current ones (reference plus
    // displacement), so a sliding node finds its new triangle. Returns 0.
    int perform_contact_search(std::vector<ElementBasis*>& elements);

    std::vector<ElementBasis*> get_Contact_Elements() const;
    int get_ID() const { return ID; }
    Part* get_Contact_Part() const { return contact_part.get(); }
    const std::string& get_Tracking() const { return tracking; }
    const std::string& get_Discretization() const { return discretization; }

private:
    // Frees the elements of the last search, last made first (each is then
    // near the end of its nodes' neighbour lists), and empties the part.
    void release_Contact_Elements();

    int ID;
    Surface* slave;
    Surface* master;
    ContactInteraction* interaction;
    std::string tracking;
    std::string discretization;
    std::vector<ElementContactTri*> contact_elements;
    std::unique_ptr<Part> contact_part;
    bool empty_warned;
};

#endif
