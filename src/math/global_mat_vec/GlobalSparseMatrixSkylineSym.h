#ifndef OLVEX_MATH_GLOBALSPARSEMATRIXSKYLINESYM_H
#define OLVEX_MATH_GLOBALSPARSEMATRIXSKYLINESYM_H

#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include <vector>

// Symmetric matrix in skyline (profile) storage. Column j keeps the rows from
// its top row t(j) down to the diagonal j; entry (i, j), t(j) <= i <= j, lies at
// Mtrx[Adr[j] + j - i] (diagonal first, then upwards). Adr has nCols + 2
// entries (Adr[0] unused, Adr[1] = 1, Adr[nCols + 1] = nnz + 1); Mtrx has
// nnz + 1 entries (Mtrx[0] unused).
//
// The matrix factorizes itself in place (A = U^T D U): afterwards Mtrx holds
// the pivots at the diagonal addresses and U above them, and the factorized
// mark is set. Every change of values through the operations below
// (set_All_Values, scale_With, add_Value_At, set_Value_At, add) clears the
// mark, so a stale factorization is never reused; writing through the
// reference form of at() does not touch the mark.
//
// Building the pattern: a dry-run constructor registers the positions of the
// elements and closes the pattern; the default constructor opens an empty
// pattern for add_Storage_Pos_To_Matrix, closed with close_Pattern().
class GlobalSparseMatrixSkylineSym : public GlobalSparseMatrixBasis {
public:
    // Open pattern, ready for registrations.
    GlobalSparseMatrixSkylineSym();
    // Dry run over the elements of one domain.
    explicit GlobalSparseMatrixSkylineSym(const std::vector<ElementBasis*>& elements);
    // Dry run over the elements of the domains and the contact definitions.
    GlobalSparseMatrixSkylineSym(std::vector<Domain*> domains, std::vector<Contact*> contacts);
    // From index arrays of the lower triangle by columns (zero-based rows in
    // row_index, n + 1 zero-based offsets in col_start, count entries); every
    // stored entry gets value.
    GlobalSparseMatrixSkylineSym(int n, int* row_index, int* col_start, int count, double value);
    // Takes ownership of both arrays (allocated with new[]).
    GlobalSparseMatrixSkylineSym(int n_rows, int n_cols, int nnz, int* Adr, double* Mtrx);
    ~GlobalSparseMatrixSkylineSym() override;

    void set_All_Values(double value) override;
    void scale_With(double factor) override;
    void add_Value_At(int row, int col, double value) override;
    void set_Value_At(int row, int col, double value) override;
    void add(double factor, GlobalMatrixBasis* other) override;
    // Factorizes first when needed; the product of the pivots.
    double det() override;
    bool is_Factorizable() override { return true; }
    // rhs and solution must be GlobalVectorC of nCols entries.
    void backSubstitutionWith(GlobalVectorBasis* rhs, GlobalVectorBasis* solution) override;

    GlobalSparseMatrixBasis* give_Copy(bool copy_values) override;
    void add_Storage_Pos_To_Matrix(int row, int col) override;
    // In-place factorization; does nothing when already factorized. A zero or
    // non-finite pivot ends the run with an error naming the column.
    GlobalSparseMatrixBasis* factorize() override;

    // The first pivot a checked factorization refused.
    struct PivotFault {
        int column = 0;         // one-based
        int code = 0;           // as SolverBasis::check_Pivot: 1 zero or not finite, 2 tiny
        double pivot = 0.0;
        double diagonal = 0.0;  // the column's diagonal entry before factorizing
    };
    // In-place factorization (nothing to do when already factorized) that
    // refuses a pivot that is zero, not finite or, with ratio_limit > 0,
    // smaller in magnitude than ratio_limit times its column's own diagonal
    // entry of the matrix. Returns true when factorized; false with the first
    // refused pivot in fault (the values are then spoiled and the matrix is
    // not marked factorized). Does not end the run.
    bool factorize_Checked(double ratio_limit, PivotFault& fault);

    // Of a matrix factorized up to column upto (one-based, inclusive): the
    // null vector z = U^-1 e_k of pivot k (one-based), zero-based over the
    // columns; only columns up to k are read.
    void null_Vector(int k, std::vector<double>& z) const;
    // |z|'|A||z| of the values held (not factorized): the bound of the
    // rounding in z'Az.
    double abs_Quadratic_Form(const std::vector<double>& z) const;
    // The number of negative pivots of the factorized matrix (-1 when it is
    // not factorized).
    int negative_Pivots() const;

    // Entry (row, col), one-based, either triangle; outside the skyline the
    // run ends.
    double& at(int row, int col);
    double at(int row, int col) const;

    // Turns the registered column heights into Adr and allocates Mtrx (0.0).
    void close_Pattern();
    bool is_Pattern_Open() const { return pattern_Open; }

    const int* get_Adr() const { return Adr; }
    const double* get_Mtrx() const { return Mtrx; }
    int get_Is_Factorized() const { return is_Factorized; }
    int get_Heights_Capacity() const { return heights_Capacity; }
    // Height of column j (1 .. nCols).
    int get_Column_Height(int j) const { return Adr[j + 1] - Adr[j]; }

private:
    int* Adr = nullptr;
    double* Mtrx = nullptr;
    int is_Factorized = 0;
    std::vector<int> col_Heights;
    int heights_Capacity = 200;
    double heights_Growth = 1.25;
    bool pattern_Open = false;

    void open_Pattern();
    void build_Adr_From_Heights(const char* caller);
    // Address of entry (i, j), i <= j, in Mtrx; ends the run with caller's
    // heading when the entry lies outside the skyline.
    int address_Of(int i, int j, const char* caller) const;
};

#endif
