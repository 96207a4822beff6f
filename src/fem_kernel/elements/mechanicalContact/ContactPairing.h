#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTPAIRING_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTPAIRING_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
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
    // displacement), so a sliding node finds its new triangle.
    //
    // A node that has passed below a valley of the master projects into no
    // triangle at its current position (it lies beyond the fold of every
    // flank's plane). Such a node keeps contact with the triangles that held
    // it at the end of the last increment and their neighbours: each of them
    // whose plane it lies below and whose edge its projection has passed by
    // no more than that penetration depth. A node held at the end of the last
    // increment that still penetrates one of those triangles but keeps no
    // pairing is warned of, with `step`, the load step the search starts.
    // Returns 0.
    int perform_contact_search(std::vector<ElementBasis*>& elements, int step);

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
    // For each contact element, the positions of its slave node and master
    // triangle in the surfaces' lists.
    std::vector<std::pair<size_t, size_t>> element_places;
    std::unique_ptr<Part> contact_part;
    bool empty_warned;
};

#endif
