#ifndef OLVEX_MATH_GLOBALDENSEMATRIXC_H
#define OLVEX_MATH_GLOBALDENSEMATRIXC_H

#include "math/global_mat_vec/GlobalDenseMatrixBasis.h"

// Full rows x cols matrix of doubles in row order, zero-based indices:
// entry (i, j) lies at position i*nCols + j. For small, fully populated
// matrices; no solver creates or factorizes it.
class GlobalDenseMatrixC : public GlobalDenseMatrixBasis {
public:
    // All entries 0.0.
    GlobalDenseMatrixC(int rows, int cols);
    // Copies rows*cols values (row order) from values, which stays the caller's.
    GlobalDenseMatrixC(int rows, int cols, const double* values);
    ~GlobalDenseMatrixC() override;

    void set_All_Values(double value) override;
    void scale_With(double factor) override;
    // 0 <= i < nRows, 0 <= j < nCols, else the run ends.
    void add_Value_At(int i, int j, double value) override;
    void set_Value_At(int i, int j, double value) override;
    // this += factor * other; other must be a GlobalDenseMatrixC of the same size.
    void add(double factor, GlobalMatrixBasis* other) override;
    bool is_Factorizable() override { return false; }
    GlobalDenseMatrixBasis* give_Copy(bool copy_values) override;

    // Read access for the owner of the matrix (no bounds test).
    double value(int i, int j) const { return values[static_cast<long>(i) * nCols + j]; }
    const double* get_Values() const { return values; }

private:
    void check_Index(int i, int j) const;
    long size() const { return static_cast<long>(nRows) * nCols; }

    double* values = nullptr;
};

#endif
