#ifndef OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H
#define OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H

#include <cstddef>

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

#endif
