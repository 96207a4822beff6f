#ifndef OLVEX_CONTROL_IDPOOL_H
#define OLVEX_CONTROL_IDPOOL_H

// The IDs of one kind of object in use, with the largest, so that an analysis
// that creates objects (node copies, property copies, Dirichlet blocks) and
// writes them into restart text can give each a free ID: the text must not
// hold an ID twice.

#include <unordered_set>

struct IdPool {
    std::unordered_set<int> used;
    int largest = 0;

    void add(int id);
    // `wanted` when free; else the largest ID in use plus one, with a warning
    // under `heading` ("Warning in Class::operation:") naming both. The ID
    // taken is in use from then on.
    int take(int wanted, const char* heading, const char* what);
};

#endif
