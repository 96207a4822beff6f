#include "math/global_mat_vec/GlobalMatrixBasis.h"

#include "output/LogSinks.h"

#include <vector>

double GlobalMatrixBasis::det() {
    rError("function not defined yet.");
    rError("Use another derived matrix class that has it already defined.");
    return 0.0;
}

void GlobalMatrixBasis::backSubstitutionWith(GlobalVectorBasis*, GlobalVectorBasis*) {
    OLVEX_FAIL_LINES("Error in GlobalMatrixBasis::backSubstitutionWith:", "function not defined yet.");
}

double GlobalMatrixBasis::get_Value_At(int, int) {
    OLVEX_FAIL_LINES("Error in GlobalMatrixBasis::get_Value_At:", "function not defined yet.");
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::give_Copy(bool) {
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixBasis::give_Copy"),
                     "function not defined yet for the derived class.");
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::give_Identity() {
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixBasis::give_Identity"),
                     "function not defined yet for the derived class.");
}

void GlobalMatrixBasis::add_Values_At(const int* rows, const int* cols, const double* values, int count) {
    for (int k = 0; k < count; ++k) add_Value_At(rows[k], cols[k], values[k]);
}

void GlobalSparseMatrixBasis::add_Storage_Pos_To_Matrix_Array(int* rows, int* cols, int count) {
    for (int k = 0; k < count; ++k) add_Storage_Pos_To_Matrix(rows[k], cols[k]);
}

void GlobalSparseMatrixBasis::add_Storage_Block(const int* eqs, int count) {
    thread_local std::vector<int> rows, cols;
    rows.clear();
    cols.clear();
    for (int I = 0; I < count; ++I)
        for (int J = 0; J < count; ++J)
            if (eqs[J] >= eqs[I]) {
                rows.push_back(eqs[I]);
                cols.push_back(eqs[J]);
            }
    add_Storage_Pos_To_Matrix_Array(rows.data(), cols.data(), static_cast<int>(rows.size()));
}

GlobalSparseMatrixBasis* GlobalSparseMatrixBasis::factorize() {
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixBasis::factorize"), "function not defined yet.");
}

void GlobalSparseMatrixBasis::backSubstitutionWith(GlobalVectorBasis*, GlobalVectorBasis*) {
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalSparseMatrixBasis::backSubstitutionWith"), "function not defined yet.");
}

std::vector<std::string> GlobalSparseMatrixBasis::closed_Pattern_Lines(const char* where, int row, int col) {
    return {
        olvex_log::heading(where),
        olvex_log::format("the pattern of the matrix is already closed, position (%d,%d) cannot be added.", row, col)};
}

std::vector<std::string> GlobalSparseMatrixBasis::invalid_Position_Lines(const char* where, int row, int col) {
    return {olvex_log::heading(where),
            olvex_log::format("invalid position (%d,%d): equation numbers count from 1.", row, col)};
}
