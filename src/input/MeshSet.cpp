/*
 * Reduces a set's member list to distinct pointers, sorting first because std::unique drops only
 * neighbours.
 */
#include "input/MeshSet.h"

#include <algorithm>
#include <functional>

void MeshSet::sort_Unique() {
    if (sorted) return;
    std::sort(members.begin(), members.end(), std::less<void*>());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    sorted = true;
}
