#include "control/IdPool.h"

#include "output/LogSinks.h"

void IdPool::add(int id) {
    if (used.empty() || id > largest) largest = id;
    used.insert(id);
}

int IdPool::take(int wanted, const char* heading, const char* what) {
    int id = wanted;
    if (used.count(wanted)) {
        id = largest + 1;
        rWarning("%s", heading);
        rWarning("%s ID %i is already in use; the new %s takes the ID %i.", what, wanted, what, id);
    }
    add(id);
    return id;
}
