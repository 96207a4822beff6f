#include "control/analysis/AnalysisBasis.h"

#include "output/LogSinks.h"

void AnalysisBasis::set_Status_2_Sys_Mat_Sparsity_Changed() {
    rError("Error in AnalysisBasis:set_Status_2_Sys_Mat_Sparsity_Changed:");
    rError("Function not implemented yet!");
    olvex_Fatal_Exit();
}

void AnalysisBasis::set_Status_2_Sys_Mat_Content_Changed() {
    rError("Error in AnalysisBasis:set_Status_2_Sys_Mat_Content_Changed:");
    rError("Function not implemented yet!");
    olvex_Fatal_Exit();
}
