#include "Olvex.h"

int main(int argc, char** argv) {
    try {
        Olvex* olvex = new Olvex(argc, argv);
        olvex->Run();
        delete olvex;
    } catch (...) {
        report_Escaped_Exception();
    }
    return 0;
}
