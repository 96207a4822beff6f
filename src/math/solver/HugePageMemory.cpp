#include "math/solver/HugePageMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

void reserve_Huge_Page_Heap(std::size_t bytes) {
    // Freed blocks stay in the heap (a trimmed top would lose the advice),
    // and blocks up to 32 MB come from it from the start rather than after
    // the C library has learned to put them there.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // One block beyond the initial heap makes it grow by the block and by
    // bytes at once; the range is advised and the block freed.
    mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, std::numeric_limits<int>::max())));
    void* const before = sbrk(0);
    void* const block = std::malloc(std::size_t{4} << 20);
    void* const after = sbrk(0);
    if (before != reinterpret_cast<void*>(-1) && after != reinterpret_cast<void*>(-1) && after > before)
        advise_Huge_Pages(before, static_cast<std::size_t>(static_cast<char*>(after) - static_cast<char*>(before)));
    std::free(block);
    mallopt(M_TOP_PAD, 128 << 10);  // the C library's default
}
