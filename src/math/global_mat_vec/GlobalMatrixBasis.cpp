#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include "output/LogSinks.h"

double GlobalMatrixBasis::det() {
    rError("function not defined yet.");
    rError("Use another derived matrix class that has it already defined.");
    return 0.0;
}

void GlobalMatrixBasis::backSubstitutionWith(GlobalVectorBasis*, GlobalVectorBasis*) {
    rError("function not defined yet.");
    olvex_Fatal_Exit();
}

double GlobalMatrixBasis::get_Value_At(int, int) {
    rError("function not defined yet.");
    olvex_Fatal_Exit();
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::give_Copy(bool) {
    rError("Error in GlobalSparseMatrixBasis::give_Copy:");
    rError("function not defined yet for the derived class.");
    olvex_Fatal_Exit();
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::give_Identity() {
    rError("Error in GlobalSparseMatrixBasis::give_Identity:");
    rError("function not defined yet for the derived class.");
    olvex_Fatal_Exit();
}

void GlobalSparseMatrixBasis::add_Storage_Pos_To_Matrix_Array(int* rows, int* cols, int count) {
    for (int k = 0; k < count; ++k) add_Storage_Pos_To_Matrix(rows[k], cols[k]);
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::factorize() {
    rError("Error in GlobalSparseMatrixBasis::factorize:");
    rError("function not defined yet.");
    olvex_Fatal_Exit();
}

void GlobalSparseMatrixBasis::backSubstitutionWith(GlobalVectorBasis*, GlobalVectorBasis*) {
    rError("Error in GlobalSparseMatrixBasis::backSubstitutionWith:");
    rError("function not defined yet.");
    olvex_Fatal_Exit();
}
