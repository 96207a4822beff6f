#ifndef OLVEX_FEM_KERNEL_LOADCURVECONST_H
#define OLVEX_FEM_KERNEL_LOADCURVECONST_H

#include "fem_kernel/bound_con/LoadCurveBasis.h"

// A load curve with the same factor at every time.
class LoadCurveConst : public LoadCurveBasis {
public:
    LoadCurveConst(int id, double value) : LoadCurveBasis(id), value(value) {}

    double calc_Factor(double) override { return value; }

private:
    double value;
};

#endif
