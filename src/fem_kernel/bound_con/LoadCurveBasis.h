#ifndef OLVEX_FEM_KERNEL_LOADCURVEBASIS_H
#define OLVEX_FEM_KERNEL_LOADCURVEBASIS_H

// A load curve: the factor by which a load is scaled at a given time.
class LoadCurveBasis {
public:
    explicit LoadCurveBasis(int id) : ID(id) {}
    virtual ~LoadCurveBasis() = default;

    virtual double calc_Factor(double time) = 0;

    int get_ID() const { return ID; }

protected:
    int ID;
};

#endif
