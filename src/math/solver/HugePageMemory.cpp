#include "math/solver/HugePageMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The 2 MB-aligned inside of a block of 8 MB or more.
void advise_Huge_Pages(void* p, std::size_t size) {
    if (p == nullptr || size < 4 * kHugePage) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void* huge_Page_Malloc(std::size_t size) {
    void* p = std::malloc(size);
    advise_Huge_Pages(p, size);
    return p;
}

void* huge_Page_Calloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count, size);
    if (size != 0 && count <= std::numeric_limits<std::size_t>::max() / size) advise_Huge_Pages(p, count * size);
    return p;
}

void* huge_Page_Realloc(void* old, std::size_t size) {
    void* p = std::realloc(old, size);
    advise_Huge_Pages(p, size);
    return p;
}

void set_Up_Heap() {
    // Memory freed within a run stays with the process: the top of the heap
    // is never handed back, so that the next analysis of a run (or the next
    // step's matrices) reuses the pages already faulted in instead of
    // faulting them in again.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // Blocks below 32 MB come from the heap from the first one on; the C
    // library's own threshold starts at 128 KB and rises only as such
    // blocks are freed, mapping and unmapping (and faulting in) each of the
    // program's first matrices and vectors anew.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
