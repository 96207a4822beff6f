#include "math/solver/HugePageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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
