#include "math/global_mat_vec/GlobalDenseMatrixBasis.h"

#include "output/LogSinks.h"

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::give_Copy(bool) {
    OLVEX_FAIL_LINES("Error in GlobalDenseMatrixBasis::give_Copy:", "function not defined yet for the derived class.");
}

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::give_Identity() {
    OLVEX_FAIL_LINES("Error in GlobalDenseMatrixBasis::give_Identity:",
                     "function not defined yet for the derived class.");
}

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::factorize() {
    OLVEX_FAIL_LINES(olvex_log::heading("GlobalDenseMatrixBasis::factorize"), "function not defined yet.");
}
