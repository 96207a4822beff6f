#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACT_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACT_H

#include <vector>

class ElementBasis;
class ContactPairing;

// A contact definition (input block CONTACT): a list of pairings, as the
// analyses see it.
//
// Two hooks connect it to an analysis:
//  - new_increment_started: at the start of a load increment the analysis
//    hands it the element list it assembles (its domain's elements); every
//    pairing searches anew and appends its contact elements to that list;
//  - get_Global_ElemVec: the contact elements the sparsity pattern of a
//    global matrix must hold besides the elements of its domains.
// The pairings are not owned.
class Contact {
public:
    explicit Contact(int id) : ID(id) {}
    Contact(int id, const std::vector<ContactPairing*>& pairings) : ID(id), pairings(pairings) {}
    virtual ~Contact() = default;
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    // Rebuilds the contact elements for load step `step` and appends them to
    // `elements`, pairing after pairing (the entries already in it stay).
    virtual void new_increment_started(std::vector<ElementBasis*>& elements, int step);
    // A new list of the current contact elements, pairing after pairing.
    virtual std::vector<ElementBasis*> get_Global_ElemVec();

    int get_ID() const { return ID; }
    const std::vector<ContactPairing*>& get_Pairings() const { return pairings; }

protected:
    int ID;
    std::vector<ContactPairing*> pairings;
};

#endif
