#include "math/solver/HugePageMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The 2 MB-aligned inside of a block of 8 MB or more.
void advise_Huge_Pages(void* p, std::size_t size) {
    if (p == nullptr || size < 4 * kHugePage) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The heap's growth advised for huge pages (set_Up_Heap): the end of the
// part advised so far (0: not asked for).
std::atomic<std::uintptr_t> heap_Advised_End{0};

// The heap grown past the part advised: its new part, 2 MB-aligned, asked to
// lie on huge pages, before most of its pages are first written. The break
// is read from the C library (sbrk(0) makes no system call).
void advise_Heap_Growth() {
    const std::uintptr_t advised = heap_Advised_End.load(std::memory_order_relaxed);
    if (advised == 0) return;
    const std::uintptr_t brk = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    if (brk <= advised) return;
    heap_Advised_End.store(brk, std::memory_order_relaxed);
    madvise(reinterpret_cast<void*>(advised), brk - advised, MADV_HUGEPAGE);
}

}  // namespace

void* huge_Page_Malloc(std::size_t size) {
    void* p = std::malloc(size);
    advise_Huge_Pages(p, size);
    advise_Heap_Growth();
    return p;
}

void* huge_Page_Calloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count, size);
    advise_Heap_Growth();
    if (size != 0 && count <= std::numeric_limits<std::size_t>::max() / size) advise_Huge_Pages(p, count * size);
    return p;
}

void* huge_Page_Realloc(void* old, std::size_t size) {
    void* p = std::realloc(old, size);
    advise_Huge_Pages(p, size);
    advise_Heap_Growth();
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
    // The heap grows by 32 MB at least, and what it grows by is asked to lie
    // on huge pages: a model's nodes, elements and lists are many small
    // blocks, each 4 KB page of which was otherwise faulted in on its own
    // (silo of 51,200 shells: reading 2.4 s with 4 KB pages, 0.35 s with
    // huge pages; on a virtual machine the faults cost more than the work).
    mallopt(M_TOP_PAD, 32 << 20);
    const std::uintptr_t brk = (reinterpret_cast<std::uintptr_t>(sbrk(0)) + kHugePage - 1) & ~(kHugePage - 1);
    heap_Advised_End.store(brk, std::memory_order_relaxed);
}

void return_Free_Heap_Pages() { malloc_trim(0); }

void drop_Pages(void* p, std::size_t bytes) {
    if (p == nullptr) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// ------------------------------------------------------------ block pool

namespace {

constexpr std::size_t kPage = std::size_t{4} << 10;

// Every mapped block of a pool in use: its pool (null once the pool is gone)
// and its capacity.
struct MappedBlock {
    BlockPool* owner;
    std::size_t capacity;
};

// Its nodes come from the C library (CLibraryAllocator): entries are added
// and erased under the lock.
using MappedBlocks = std::unordered_map<void*, MappedBlock, std::hash<void*>, std::equal_to<void*>,
                                        CLibraryAllocator<std::pair<void* const, MappedBlock>>>;

std::mutex g_Blocks_Mutex;
MappedBlocks& mapped_Blocks() {
    static auto* blocks = new MappedBlocks();
    return *blocks;
}

thread_local BlockPool* t_Current_Pool = nullptr;

std::size_t block_Capacity(std::size_t size) {
    const std::size_t unit = size >= 4 * kHugePage ? kHugePage : kPage;
    return (size + unit - 1) / unit * unit;
}

}  // namespace

BlockPool::~BlockPool() {
    trim();
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    for (auto& entry : mapped_Blocks())
        if (entry.second.owner == this) entry.second.owner = nullptr;
}

void* BlockPool::allocate(std::size_t size, bool zeroed) {
    if (size > std::numeric_limits<std::size_t>::max() / 2 - kHugePage) return nullptr;
    const std::size_t capacity = block_Capacity(size);
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    // The smallest kept block that holds the request (cut to its size);
    // else the largest kept block, to be grown.
    std::size_t fit = kept_Blocks.size(), grow = kept_Blocks.size();
    for (std::size_t b = 0; b < kept_Blocks.size(); ++b) {
        const std::size_t c = kept_Blocks[b].capacity;
        if (c >= size) {
            if (fit == kept_Blocks.size() || c < kept_Blocks[fit].capacity) fit = b;
        } else if (grow == kept_Blocks.size() || c > kept_Blocks[grow].capacity) {
            grow = b;
        }
    }
    void* p = nullptr;
    std::size_t block = capacity;
    std::size_t dirty = 0;  // leading bytes that held data before
    if (fit < kept_Blocks.size()) {
        p = kept_Blocks[fit].p;
        block = kept_Blocks[fit].capacity;
        // The pages beyond the request go back to the system: a block in
        // use holds no pages it does not need.
        if (block > capacity && mremap(p, block, capacity, 0) != MAP_FAILED) block = capacity;
        dirty = std::min(size, block);
        kept_Blocks.erase(kept_Blocks.begin() + static_cast<std::ptrdiff_t>(fit));
    } else if (grow < kept_Blocks.size()) {
        const Block old = kept_Blocks[grow];
        void* q = mremap(old.p, old.capacity, capacity, MREMAP_MAYMOVE);
        if (q == MAP_FAILED) return nullptr;
        kept_Blocks.erase(kept_Blocks.begin() + static_cast<std::ptrdiff_t>(grow));
        p = q;
        dirty = old.capacity;
        mapped += capacity - old.capacity;
        advise_Huge_Pages(p, capacity);
    } else {
        void* q = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (q == MAP_FAILED) return nullptr;
        p = q;
        mapped += capacity;
        advise_Huge_Pages(p, capacity);
    }
    if (zeroed && dirty > 0) std::memset(p, 0, dirty);
    mapped_Blocks()[p] = MappedBlock{this, block};
    used += block;
    return p;
}

void BlockPool::keep(void* p) {
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    auto it = mapped_Blocks().find(p);
    if (it == mapped_Blocks().end() || it->second.owner != this) return;
    kept_Blocks.push_back(Block{p, it->second.capacity});
    used -= it->second.capacity;
    mapped_Blocks().erase(it);
}

void BlockPool::trim() {
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    for (const Block& b : kept_Blocks) munmap(b.p, b.capacity);
    kept_Blocks.clear();
}

void BlockPool::trim_To(std::size_t count) {
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    if (kept_Blocks.size() <= count) return;
    std::sort(kept_Blocks.begin(), kept_Blocks.end(),
              [](const Block& a, const Block& b) { return a.capacity > b.capacity; });
    for (std::size_t b = count; b < kept_Blocks.size(); ++b) munmap(kept_Blocks[b].p, kept_Blocks[b].capacity);
    kept_Blocks.resize(count);
}

std::size_t BlockPool::kept_Bytes() const {
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    std::size_t bytes = 0;
    for (const Block& b : kept_Blocks) bytes += b.capacity;
    return bytes;
}

std::size_t BlockPool::used_Bytes() const {
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    return used;
}

BlockPoolScope::BlockPoolScope(BlockPool& pool) : previous(t_Current_Pool) { t_Current_Pool = &pool; }

BlockPoolScope::~BlockPoolScope() { t_Current_Pool = previous; }

void* pool_Malloc(std::size_t size) {
    if (t_Current_Pool != nullptr && size >= t_Current_Pool->get_Min_Block()) return t_Current_Pool->allocate(size);
    return huge_Page_Malloc(size);
}

void* pool_Calloc(std::size_t count, std::size_t size) {
    if (t_Current_Pool != nullptr && size != 0 && count <= std::numeric_limits<std::size_t>::max() / size &&
        count * size >= t_Current_Pool->get_Min_Block())
        return t_Current_Pool->allocate(count * size, true);
    return huge_Page_Calloc(count, size);
}

namespace {

// The capacity of p when it is a pool block (0 otherwise).
std::size_t pool_Capacity(void* p) {
    if ((reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) != 0) return 0;
    std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
    auto it = mapped_Blocks().find(p);
    return it != mapped_Blocks().end() ? it->second.capacity : 0;
}

}  // namespace

void* pool_Realloc(void* old, std::size_t size) {
    if (old == nullptr) return pool_Malloc(size);
    const std::size_t capacity = pool_Capacity(old);
    if (capacity == 0 && (t_Current_Pool == nullptr || size < t_Current_Pool->get_Min_Block()))
        return huge_Page_Realloc(old, size);
    if (capacity >= size) return old;
    const std::size_t have = capacity != 0 ? capacity : malloc_usable_size(old);
    void* p = pool_Malloc(size);
    if (p == nullptr) return nullptr;
    std::memcpy(p, old, std::min(have, size));
    pool_Free(old);
    return p;
}

void pool_Free(void* p) {
    if (p == nullptr) return;
    // A pool's blocks start on a page; the C library's almost never do.
    if ((reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) != 0) {
        std::free(p);
        return;
    }
    BlockPool* owner = nullptr;
    std::size_t capacity = 0;
    {
        std::lock_guard<std::mutex> lock(g_Blocks_Mutex);
        auto it = mapped_Blocks().find(p);
        if (it == mapped_Blocks().end()) {
            std::free(p);
            return;
        }
        owner = it->second.owner;
        capacity = it->second.capacity;
        if (owner == nullptr) mapped_Blocks().erase(it);
    }
    if (owner != nullptr)
        owner->keep(p);
    else
        munmap(p, capacity);
}
