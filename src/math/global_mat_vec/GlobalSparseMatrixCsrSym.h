#ifndef OLVEX_MATH_GLOBALSPARSEMATRIXCSRSYM_H
#define OLVEX_MATH_GLOBALSPARSEMATRIXCSRSYM_H

#include "math/global_mat_vec/GlobalSparseMatrixCsrBasis.h"

#include <vector>

class ElementBasis;
class Domain;
class Contact;

// Symmetric matrix in compressed sparse rows: the upper triangle
// (row <= col) row by row, one-based (see GlobalSparseMatrixCsrBasis); the
// diagonal is the first entry of each row. The storage of the
// conjugate-gradient solver.
//
// Example: the positions (1,1), (1,2), (2,2), (1,3), (3,3) give
// I_A = [1, 4, 5, 6], J_A = [1, 2, 3, 2, 3], nnz = 5.
//
// Building the pattern: a dry-run constructor registers the positions of the
// elements and closes the pattern; the default constructor opens an empty
// pattern for add_Storage_Pos_To_Matrix, closed with close_Pattern().
class GlobalSparseMatrixCsrSym : public GlobalSparseMatrixCsrBasis {
public:
    // Open pattern, ready for registrations.
    GlobalSparseMatrixCsrSym();
    // Dry run over the elements (of one domain).
    explicit GlobalSparseMatrixCsrSym(const std::vector<ElementBasis*>& elements);
    // Dry run over the elements of the domains, then the contact elements.
    GlobalSparseMatrixCsrSym(std::vector<Domain*> domains, std::vector<Contact*> contacts);
    // From ready arrays; the matrix takes ownership of I_A, J_A and A
    // (allocated with new[]).
    GlobalSparseMatrixCsrSym(int n_rows, int n_cols, int nnz, int* I_A, int* J_A, double* A);

    // Registers (row, col), one-based, during the dry run; repeats are
    // accepted and vanish when the pattern is built.
    void add_Storage_Pos_To_Matrix(int row, int col) override;
    // row <= col on a position of the pattern; a position outside the pattern
    // ends the run.
    void add_Value_At(int row, int col, double value) override;
    void set_Value_At(int row, int col, double value) override;
    bool is_Factorizable() override { return false; }
    GlobalSparseMatrixBasis* give_Copy(bool copy_values) override;

    // The stored value of (row, col), row <= col, one-based; 0.0 outside the
    // pattern. For reading results, not for assembly.
    double stored_Value(int row, int col) const;

    // Sorts the registered columns of every row, drops repeats, builds I_A and
    // J_A, allocates A (0.0) and frees the registration buffers.
    void close_Pattern();
    bool is_Pattern_Open() const { return pattern_Open; }

private:
    void open_Pattern();
    bool pattern_Open = false;
    void init_Memory_By_Elements(const std::vector<ElementBasis*>& elements);
    // Zero-based position of (row, col) in J_A / A, or -1 outside the pattern.
    long find_Position(int row, int col) const;
};

#endif
