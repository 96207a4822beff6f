#ifndef OLVEX_MATH_GLOBAL_MAT_VEC_GLOBALVECTORBASIS_H
#define OLVEX_MATH_GLOBAL_MAT_VEC_GLOBALVECTORBASIS_H

#include <vector>

class GlobalMatrixBasis;
class Node;

// The global vector of doubles: one entry per equation. get_Value_At,
// set_Value_At, add_Value_At and get count from 0; at counts from 1, so at(i)
// is the entry of equation number i. The accessors check no bounds.
class GlobalVectorBasis {
public:
    explicit GlobalVectorBasis(int size);
    virtual ~GlobalVectorBasis();

    // A new vector of the same size, values copied or all 0.0; the caller owns it.
    virtual GlobalVectorBasis* give_Copy(bool copy_values) = 0;
    virtual void set_All_Values(double value) = 0;
    virtual void set_Value_At(int i, double value) = 0;
    virtual void add_Value_At(int i, double value) = 0;
    virtual void finalize() {}
    virtual void scale_With(double factor) = 0;
    // this := A * x for a symmetric matrix stored by its upper triangle.
    virtual void be_Product_Of(GlobalMatrixBasis& A, GlobalVectorBasis& x) = 0;
    virtual double dot_Product_With(GlobalVectorBasis* other) = 0;
    // this += factor * other
    virtual void add(double factor, GlobalVectorBasis* other) = 0;
    virtual double comp_Sum() = 0;
    virtual double comp_Norm_2() = 0;
    virtual double comp_Norm_Max() = 0;
    virtual double comp_Sum_Of_Values() = 0;
    virtual double get_Value_At(int i) = 0;
    virtual double get(int i) { return get_Value_At(i); }
    virtual double at(int i) const;
    virtual double& at(int i);
    int get_Size() const { return size; }

    // Writes the stored DOF results under the key of every listed node at
    // entry (equation number - 1); DOFs held by a Dirichlet condition let
    // their condition write.
    void set_Dof_Values(const std::vector<Node*>& nodes, int result_key);

protected:
    int size;
};

#endif
