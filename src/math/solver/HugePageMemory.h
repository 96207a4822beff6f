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

// The same for the C library's heap, where every block up to 32 MB of the
// program comes from (matrices, their patterns, the vectors of the
// solvers): the heap is grown by bytes at once, that range advised, and
// the heap kept from shrinking, so that its pages are faulted in 2 MB at a
// time. Called once at the start of the program, before it allocates much.
// Address space beyond what is used is only reserved, not backed.
void reserve_Huge_Page_Heap(std::size_t bytes);

#endif
