#include "Olvex.h"

int main(int argc, char** argv) {
    Olvex* olvex = new Olvex(argc, argv);
    olvex->Run();
    delete olvex;
    return 0;
}
