/*
 * Stores a global vector in one heap array that the object owns: the constructor allocates and
 * zeroes it, the inline accessors index it directly, and the whole-vector operations loop over its
 * size entries.
 */
#ifndef OLVEX_MATH_GLOBAL_MAT_VEC_GLOBALVECTORC_H
#define OLVEX_MATH_GLOBAL_MAT_VEC_GLOBALVECTORC_H

#include "math/global_mat_vec/GlobalVectorBasis.h"

// The global vector as one contiguous array of doubles, so that solvers can
// hand its values straight to the linear-algebra routines.
class GlobalVectorC : public GlobalVectorBasis {
public:
    // All entries 0.0.
    explicit GlobalVectorC(int size);
    ~GlobalVectorC() override;
    // The destructor deletes the array, so a member-wise copy would delete it twice; give_Copy()
    // makes a real second array instead.
    GlobalVectorC(const GlobalVectorC&) = delete;
    GlobalVectorC& operator=(const GlobalVectorC&) = delete;

    GlobalVectorBasis* give_Copy(bool copy_values) override;
    void set_All_Values(double value) override;
    void set_Value_At(int i, double value) override { values[i] = value; }
    void add_Value_At(int i, double value) override { values[i] += value; }
    void scale_With(double factor) override;
    void be_Product_Of(GlobalMatrixBasis& A, GlobalVectorBasis& x) override;
    double dot_Product_With(GlobalVectorBasis* other) override;
    void add(double factor, GlobalVectorBasis* other) override;
    double comp_Sum() override;
    double comp_Norm_2() override;
    double comp_Norm_Max() override;
    double comp_Sum_Of_Values() override { return comp_Sum(); }
    double get_Value_At(int i) override { return values[i]; }
    double at(int i) const override { return values[i - 1]; }
    double& at(int i) override { return values[i - 1]; }

    // The contiguous values (size entries).
    double* get_Values() { return values; }
    const double* get_Values() const { return values; }

private:
    // Allocated once with new[] and never reallocated, so pointers from get_Values() stay valid
    // until the vector is destroyed.
    double* values;
};

#endif
