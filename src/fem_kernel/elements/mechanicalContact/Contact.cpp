#include "fem_kernel/elements/mechanicalContact/Contact.h"

#include "output/LogSinks.h"

void Contact::new_increment_started(std::vector<ElementBasis*>& elements) {
    rDebug("Number of contact pairings: %i", 0);
    rDebug("Global ElemVec in Contact object: %i", static_cast<int>(elements.size()));
}

std::vector<ElementBasis*> Contact::get_Global_ElemVec() { return {}; }
