#ifndef OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H
#define OLVEX_MATH_SOLVER_HUGEPAGEMEMORY_H

#include <cstddef>

// Allocation for the sparse factorizations' large blocks (a factor, its
// fronts, a multifrontal workspace): the C library's, with the inside of
// every block of 8 MB or more asked to be backed by huge pages where the
// system grants them on request. A block of some hundred MB is otherwise
// faulted in 4 KB page by page as it is first written, which on a virtual
// machine costs about as much as the factorization, and the solves walk it
// through far fewer TLB entries. The numbers are the same; only where the
// memory lies changes. Blocks are freed with std::free.
void* huge_Page_Malloc(std::size_t size);
void* huge_Page_Calloc(std::size_t count, std::size_t size);
void* huge_Page_Realloc(void* old, std::size_t size);

#endif
