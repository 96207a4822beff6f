#ifndef OLVEX_MATH_GLOBALSPARSEMATRIXCSCSYM_H
#define OLVEX_MATH_GLOBALSPARSEMATRIXCSCSYM_H

#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include <memory>
#include <vector>

// Symmetric matrix in compressed sparse columns: the upper triangle
// (row <= col) column by column, in the zero-based arrays
//   Ap (nCols + 1 column starts), Ai (row of each entry), Ax (values),
// which is the input form of the LDL factorization.
//
// Building the pattern: a dry-run constructor (element list, or domains and
// contact definitions) registers every position of the elements and closes the
// pattern. The default constructor opens an empty pattern instead; positions
// are then registered with add_Storage_Pos_To_Matrix and the pattern is closed
// with close_Pattern(). Registration only appends to a flat list (linear in the
// number of registrations); closing sorts by column and removes repeats, and
// keeps for every registration the offset of its row in its column: an
// assembly that adds its values in the order of the registrations (the
// elements in the same order, each element as in its dry run) places them
// without searching the columns.
class GlobalSparseMatrixCscSym : public GlobalSparseMatrixBasis {
public:
    // Open pattern, ready for registrations.
    GlobalSparseMatrixCscSym();
    // Dry run over the elements of one domain.
    explicit GlobalSparseMatrixCscSym(const std::vector<ElementBasis*>& elements);
    // Dry run over the elements of the domains and the contact definitions.
    GlobalSparseMatrixCscSym(std::vector<Domain*> domains, std::vector<Contact*> contacts);
    // Takes ownership of the three arrays (allocated with new[]).
    GlobalSparseMatrixCscSym(int n_rows, int n_cols, int nnz, int* Ai, int* Ap, double* Ax);
    ~GlobalSparseMatrixCscSym() override;

    void set_All_Values(double value) override;
    // The end of an assembly: offsets noted since drop_Scatter_Index become
    // the scatter index.
    void finalize() override;
    void scale_With(double factor) override;
    void add_Value_At(int row, int col, double value) override;  // one-based, registered positions only
    // The same additions, through the scatter index without a call per
    // value while the positions follow it.
    void add_Values_At(const int* rows, const int* cols, const double* values, int count) override;
    void set_Value_At(int row, int col, double value) override;  // not provided
    // other: a compressed-column matrix of the same size whose entries lie in
    // this pattern.
    void add(double factor, GlobalMatrixBasis* other) override;
    bool is_Factorizable() override { return false; }

    GlobalSparseMatrixBasis* give_Copy(bool copy_values) override;
    // A copy with values of its own whose Ap and Ai are this matrix's
    // (closed patterns never change): the arrays live until the last matrix
    // that shares them is deleted. An open pattern is copied.
    GlobalSparseMatrixBasis* give_Copy_Sharing_Pattern(bool copy_values) override;
    // Whether other holds the very arrays Ap and Ai of this matrix.
    bool shares_Pattern_With(const GlobalSparseMatrixCscSym& other) const { return Ap == other.Ap && Ai == other.Ai; }
    void add_Storage_Pos_To_Matrix(int row, int col) override;
    // The same for each pair in turn, without a virtual call per position.
    void add_Storage_Pos_To_Matrix_Array(int* rows, int* cols, int count) override;
    // Keeps the element's equations instead of its pairs (a 24-DOF shell
    // registers 300 pairs, 24 equations); closing the pattern gives the
    // pairs' columns, rows and scatter offsets as if each had been
    // registered. A block that would outgrow a column's list or the column
    // capacity, or that holds an equation below 1, goes the way of the pairs
    // (their lines and errors in their order).
    void add_Storage_Block(const int* eqs, int count) override;

    // The value of (row, col), one-based, either triangle; 0.0 outside the
    // pattern. For reading results, not for assembly.
    double stored_Value(int row, int col) const;

    // |z|'|K||z| over the upper triangle (zero-based z of nRows entries):
    // the bound of the rounding in z'Kz.
    double abs_Quadratic_Form(const std::vector<double>& z) const;

    // How many registrations of the dry run the assembly since the last
    // set_All_Values has followed in step (each of its values placed through
    // the scatter index), or -1 once it went out of step.
    long scatter_Followed() const { return scatter_Left ? -1 : static_cast<long>(replay); }
    // The registrations of the dry run (0 for a matrix from ready arrays).
    long scatter_Size() const { return scatter ? static_cast<long>(scatter->size()) : 0; }

    // Lets the scatter index go (its memory is freed where no copy shares
    // it): the next assembly searches every position and notes the offsets
    // it finds, and the assemblies after it follow those. For a matrix
    // assembled for the last time before its factorization. A matrix
    // assembled again after all (in a loop: an optimization's) keeps the
    // index noted then: the index is let go once.
    void drop_Scatter_Index();


    // Turns the registrations into Ap / Ai and allocates Ax (all 0.0), and
    // the scatter index from the registrations.
    void close_Pattern();
    bool is_Pattern_Open() const { return pattern_Open; }

    const int* get_Ap() const { return Ap; }
    const int* get_Ai() const { return Ai; }
    double* get_Ax() { return Ax; }
    const double* get_Ax() const { return Ax; }
    int get_Col_Capacity() const { return col_Capacity; }

private:
    int* Ai = nullptr;
    int* Ap = nullptr;
    double* Ax = nullptr;
    // Set once the pattern is shared: it owns Ap and Ai then.
    struct SharedPattern {
        int* Ai = nullptr;
        int* Ap = nullptr;
        SharedPattern() = default;
        SharedPattern(const SharedPattern&) = delete;
        SharedPattern& operator=(const SharedPattern&) = delete;
        ~SharedPattern() {
            delete[] Ai;
            delete[] Ap;
        }
    };
    std::shared_ptr<SharedPattern> shared_Pattern;
    // The scatter index: for every registration of the dry run, in its order,
    // the offset of its row within its column (scatter_Search where the
    // offset does not fit a byte). An assembly adds its values in the order
    // the elements registered them, so add_Value_At takes the position from
    // here, checked against Ap and Ai, instead of searching the column;
    // set_All_Values starts the index over. Copies share it.
    static constexpr int scatter_Search = 255;
    std::shared_ptr<const std::vector<unsigned char>> scatter;
    std::size_t replay = 0;     // the next registration expected
    bool scatter_Left = false;  // the assembly went out of step: it searches
    // After drop_Scatter_Index: the offsets the searching assembly notes
    // (null while none is noting), and the size of the index let go.
    std::shared_ptr<std::vector<unsigned char>> noted;
    std::size_t dropped_Size = 0;
    bool index_Noted = false;  // the index is one noted after a drop
    // The noted offsets become the scatter index.
    void adopt_Noted_Offsets();
    // Dry-run bookkeeping. Each column has a nominal list length (starting at
    // col_Length, grown by col_Length_Growth when full); the registered rows
    // themselves are kept in one flat list of (column, row) pairs.
    int col_Capacity = 200;
    double col_Capacity_Growth = 1.25;
    std::vector<int> col_List_Length;  // nominal list length per column (index col - 1)
    std::vector<int> col_Fill;         // registrations per column (index col - 1)
    int col_Length = 200;
    double col_Length_Growth = 1.25;
    std::vector<int> reg_Cols;  // zero-based columns of the pair registrations
    std::vector<int> reg_Rows;  // zero-based rows of the pair registrations
    std::vector<int> block_Eqs;  // one-based equations of the block registrations
    // The registrations in their order: runs of pairs (count pairs from
    // reg_Cols / reg_Rows at first) and blocks (count equations from
    // block_Eqs at first), each pair list and the block list read in turn.
    struct Registration {
        std::size_t first;
        int count;
        bool block;
    };
    std::vector<Registration> registrations;
    std::size_t registered = 0;  // registrations (pairs, those of blocks included)
    bool pattern_Open = false;

    void open_Pattern();
    void register_Position(int row, int col);
    // The registration lists sized once for as many elements as the first
    // (a mesh of one element kind registers as many positions per element):
    // they would otherwise double and be copied some twenty times, each time
    // into fresh memory. Lists of a mixed mesh still grow where needed.
    void plan_Registrations(std::size_t elements) override;
    // Position of (row, col) (one-based) in Ai/Ax; ends the run when the
    // position is not in the pattern.
    int find_Position(int row, int col, const char* caller) const;
};

#endif
