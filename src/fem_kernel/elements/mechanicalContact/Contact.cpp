#include "fem_kernel/elements/mechanicalContact/Contact.h"

#include "fem_kernel/elements/mechanicalContact/ContactPairing.h"
#include "output/LogSinks.h"

void Contact::new_increment_started(std::vector<ElementBasis*>& elements, int step) {
    rDebug("Number of contact pairings: %i", static_cast<int>(pairings.size()));
    for (ContactPairing* pairing : pairings) pairing->perform_contact_search(elements, step);
    rDebug("Global ElemVec in Contact object: %i", static_cast<int>(elements.size()));
}

std::vector<ElementBasis*> Contact::get_Global_ElemVec() {
    std::vector<ElementBasis*> all;
    for (ContactPairing* pairing : pairings) {
        const std::vector<ElementBasis*> own = pairing->get_Contact_Elements();
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}
