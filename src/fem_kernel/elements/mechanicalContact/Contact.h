#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACT_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACT_H

#include <vector>

class ElementBasis;

// A contact definition (input block CONTACT), as the analyses see it.
//
// Two hooks connect it to an analysis:
//  - new_increment_started: at the start of a load increment the analysis
//    hands it the element list it assembles (its domain's elements); the
//    contact appends its current contact elements to that list;
//  - get_Global_ElemVec: the contact elements the sparsity pattern of a
//    global matrix must hold besides the elements of its domains.
// Without pairings (this class alone) both add nothing.
class Contact {
public:
    explicit Contact(int id) : ID(id) {}
    virtual ~Contact() = default;
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    // Rebuilds the contact elements for a new increment and appends them to
    // `elements` (the entries already in it stay untouched).
    virtual void new_increment_started(std::vector<ElementBasis*>& elements);
    // A new list of the current contact elements.
    virtual std::vector<ElementBasis*> get_Global_ElemVec();

    int get_ID() const { return ID; }

protected:
    int ID;
};

#endif
