#ifndef OLVEX_MATH_GLOBALMATRIXVECTORCREATOR_H
#define OLVEX_MATH_GLOBALMATRIXVECTORCREATOR_H

class GlobalVectorBasis;
class GlobalDenseMatrixBasis;
class GlobalSparseMatrixBasis;

// Makes global vectors and matrices for code that has no solver to ask. The
// kind of object depends on the math space type: the creator's own type, or
// else the program-wide default that the problem block's keyword
// "GLOBAL_MATH_SPACE" sets ("SKYLINE" -> 1).
//
// Math space types: 0 undefined, 1 skyline, 2 (accepted by the vector and
// dense factories; no input selects it). A factory asked under type 0 logs
// "Global math space type not yet defined." and ends the run; under a type it
// does not support, "Functionality not yet implemented.". The caller owns
// what it gets.
class GlobalMatrixVectorCreator {
public:
    GlobalMatrixVectorCreator() : global_Math_Space_Type(0) {}
    ~GlobalMatrixVectorCreator() {}

    // The own type if it is not 0, else the program-wide default.
    int get_Global_Math_Space_Type() const;

    // A GlobalVectorC of n entries, each := value.
    GlobalVectorBasis* create_Vector(int n, double value);
    // A GlobalDenseMatrixC of rows x cols, each entry := value.
    GlobalDenseMatrixBasis* create_Matrix_Dense(int rows, int cols, double value);
    // A GlobalSparseMatrixSkylineSym of size n from index arrays of the lower
    // triangle by columns, zero-based (col_start: n + 1 offsets into
    // row_index; count entries); every stored entry := value.
    GlobalSparseMatrixBasis* create_Matrix_Sparse_Sym(int n, int* row_index, int* col_start,
                                                      int count, double value);
    // Not provided for any type: ends the run.
    GlobalSparseMatrixBasis* create_Matrix_Sparse_Rect(int rows, int cols);

    // The program-wide default (the problem block's reader sets it).
    static int get_Default_Global_Math_Space_Type() { return default_Global_Math_Space_Type; }
    static void set_Default_Global_Math_Space_Type(int type) { default_Global_Math_Space_Type = type; }

private:
    int global_Math_Space_Type;
    static int default_Global_Math_Space_Type;
};

#endif
