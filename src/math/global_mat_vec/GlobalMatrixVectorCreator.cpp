#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"

#include "math/global_mat_vec/GlobalDenseMatrixC.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/LogSinks.h"

int GlobalMatrixVectorCreator::default_Global_Math_Space_Type = 0;

int GlobalMatrixVectorCreator::get_Global_Math_Space_Type() const {
    return global_Math_Space_Type != 0 ? global_Math_Space_Type : default_Global_Math_Space_Type;
}

namespace {
// The lines of a refused request: no space type chosen yet, or one that cannot
// make what was asked for.
olvex_log::Lines space_Type_Refused(const char* where, int type) {
    return {olvex_log::heading(where),
            type == 0 ? "Global math space type not yet defined." : "Functionality not yet implemented."};
}
}  // namespace

GlobalVectorBasis* GlobalMatrixVectorCreator::create_Vector(int n, double value) {
    const int type = get_Global_Math_Space_Type();
    if (type != 1 && type != 2) OLVEX_FAIL_LINES(space_Type_Refused("GlobalMatrixVectorCreator::create_Vector", type));
    GlobalVectorC* v = new GlobalVectorC(n);
    v->set_All_Values(value);
    return v;
}

GlobalDenseMatrixBasis* GlobalMatrixVectorCreator::create_Matrix_Dense(int rows, int cols,
                                                                       double value) {
    const int type = get_Global_Math_Space_Type();
    if (type != 1 && type != 2)
        OLVEX_FAIL_LINES(space_Type_Refused("GlobalMatrixVectorCreator::create_Matrix_Dense", type));
    GlobalDenseMatrixC* m = new GlobalDenseMatrixC(rows, cols);
    m->set_All_Values(value);
    return m;
}

GlobalSparseMatrixBasis* GlobalMatrixVectorCreator::create_Matrix_Sparse_Sym(int n, int* row_index,
                                                                            int* col_start,
                                                                            int count,
                                                                            double value) {
    const int type = get_Global_Math_Space_Type();
    if (type != 1) OLVEX_FAIL_LINES(space_Type_Refused("GlobalMatrixVectorCreator::create_Matrix_Sparse_Sym", type));
    return new GlobalSparseMatrixSkylineSym(n, row_index, col_start, count, value);
}

GlobalSparseMatrixBasis* GlobalMatrixVectorCreator::create_Matrix_Sparse_Rect(int, int) {
    OLVEX_FAIL_LINES(
        space_Type_Refused("GlobalMatrixVectorCreator::create_Matrix_Sparse_Rect", get_Global_Math_Space_Type()));
}
