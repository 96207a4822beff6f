#include "Olvex.h"
#include "math/solver/HugePageMemory.h"

int main(int argc, char** argv) {
    // The heap on huge pages: a page fault per 4 KB costs much on virtual
    // machines, and large models fault in some hundred MB.
    reserve_Huge_Page_Heap(std::size_t{1} << 30);
    try {
        Olvex* olvex = new Olvex(argc, argv);
        olvex->Run();
        delete olvex;
    } catch (...) {
        report_Escaped_Exception();
    }
    return 0;
}
