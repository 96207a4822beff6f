#include "math/global_mat_vec/GlobalDenseMatrixBasis.h"

#include "output/LogSinks.h"

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::give_Copy(bool) {
    rError("function not defined yet for the derived class.");
    olvex_Fatal_Exit();
}

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::give_Identity() {
    rError("function not defined yet for the derived class.");
    olvex_Fatal_Exit();
}

GlobalDenseMatrixBasis* GlobalDenseMatrixBasis::factorize() {
    rError("Error in GlobalDenseMatrixBasis::factorize:");
    rError("function not defined yet.");
    olvex_Fatal_Exit();
}
