#ifndef OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H
#define OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

// Allocation for large blocks (a sparse factor, its fronts, a multifrontal
// workspace, the program's operator new): the C library's, with the inside of
// every block of 8 MB or more asked to be backed by huge pages where the
// system grants them on request. A block of some hundred MB is otherwise
// faulted in 4 KB page by page as it is first written, which on a virtual
// machine costs about as much as the factorization, and the solves walk it
// through far fewer TLB entries. The numbers are the same; only where the
// memory lies changes. Blocks are freed with std::free.
void* huge_Page_Malloc(std::size_t size);
void* huge_Page_Calloc(std::size_t count, std::size_t size);
void* huge_Page_Realloc(void* old, std::size_t size);

// The C library's heap as the program uses it, set once at the start of
// the program before it allocates much: the heap is never trimmed (memory
// freed within a run stays with the process and is reused by the next
// analysis or step), and blocks below 32 MB come from the heap from the
// first one on rather than from a mapping of their own. Both spare page
// faults: a linear static brick of 45,000 equations took 18,200 minor
// faults with them and 27,900 without, a run of twelve analyses 14,700
// against 33,300, at 3 % more peak memory at most. The heap itself is not
// advised for huge pages; only the blocks of 8 MB and more above are.
void set_Up_Heap();

// Hands the pages of the heap's free stretches back to the system (the one
// exception to keeping them): before a new factor of some hundred MB is
// faulted in, memory the program freed on the heap cannot serve it, and
// would stand beside it to the end of the run. Those pages are faulted in
// again only as far as the heap reuses them.
void return_Free_Heap_Pages();

// Hands the whole pages inside [p, p + bytes) back to the system while the
// block stays allocated where it is: its contents are lost (they read 0),
// and the pages are faulted in again as the block is written.
void drop_Pages(void* p, std::size_t bytes);

// An allocator straight from the C library, for the pool's own lists: they
// change while the pool holds its lock, and what they free must not come
// back through the program's operator delete to pool_Free, which takes that
// lock to tell a pool block from the C library's (a list node that happened
// to start on a page left the run waiting on itself for good).
template <typename T>
struct CLibraryAllocator {
    using value_type = T;
    CLibraryAllocator() = default;
    template <typename U>
    CLibraryAllocator(const CLibraryAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n <= std::numeric_limits<std::size_t>::max() / sizeof(T))
            if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U>
    bool operator==(const CLibraryAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const CLibraryAllocator<U>&) const {
        return false;
    }
};

// A pool of large blocks that keeps what was freed into it for the next
// request instead of handing the pages back to the system: the factor, the
// workspace and the permuted matrix of one direct solver, whose analysis,
// factorization, pivot screen and refinement (and the next factorization
// of the same pattern) reuse pages already faulted in. A page faulted in
// anew costs the kernel a zeroing and, on a virtual machine, often far
// more (a factor of some hundred MB took as long to fault in as to
// compute). Blocks of get_Min_Block() bytes and more are mapped by the pool
// itself (the inside of those of 8 MB and more on huge pages); smaller ones
// come from the C library. A request takes the smallest kept block that
// holds it, cut to its size (the pages beyond go back to the system), else
// grows the largest kept block (the pages it had stay), else maps a new
// block.
//
// The functions below serve the pool made current by a BlockPoolScope on
// the calling thread; without one they are the huge-page functions above.
// pool_Free frees any block of these functions and of those above.
class BlockPool {
public:
    // Requests of min_Block bytes and more are the pool's. Below, the C
    // library's heap serves, which the program never trims (set_Up_Heap):
    // it keeps what was freed as well, and the C library maps blocks of
    // its own from 32 MB on.
    static constexpr std::size_t default_Min_Block = std::size_t{32} << 20;

    explicit BlockPool(std::size_t min_Block_Bytes = default_Min_Block) : min_Block(min_Block_Bytes) {}
    std::size_t get_Min_Block() const { return min_Block; }
    // Unmaps the kept blocks; blocks still in use are unmapped when freed.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least size bytes (all 0 with zeroed), or null when the
    // system has no memory left.
    void* allocate(std::size_t size, bool zeroed = false);
    // Takes a block back to keep it (it must be one of this pool's).
    void keep(void* p);
    // Unmaps every kept block (the pages go back to the system).
    void trim();
    // Unmaps the kept blocks but the count largest.
    void trim_To(std::size_t count);
    // Bytes of the blocks kept, and of those mapped and in use.
    std::size_t kept_Bytes() const;
    std::size_t used_Bytes() const;
    // Bytes mapped anew or added by growing, over the pool's life: the
    // memory faulted in for it.
    std::size_t mapped_Bytes() const { return mapped; }

private:
    struct Block {
        void* p;
        std::size_t capacity;
    };
    std::size_t min_Block;
    std::vector<Block, CLibraryAllocator<Block>> kept_Blocks;
    std::size_t used = 0;
    std::size_t mapped = 0;
};

// Makes pool the current pool of this thread for its lifetime (nestable).
class BlockPoolScope {
public:
    explicit BlockPoolScope(BlockPool& pool);
    ~BlockPoolScope();
    BlockPoolScope(const BlockPoolScope&) = delete;
    BlockPoolScope& operator=(const BlockPoolScope&) = delete;

private:
    BlockPool* previous;
};

void* pool_Malloc(std::size_t size);
void* pool_Calloc(std::size_t count, std::size_t size);
void* pool_Realloc(void* old, std::size_t size);
void pool_Free(void* p);

#endif
