#ifndef OLVEX_FEM_KERNEL_BOUND_CON_SENSORBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_SENSORBASIS_H

class GlobalVectorBasis;

// One output of a controlled system, as a weighted reading of the unknowns.
// Sensors are numbered 0, 1, 2, ... in construction order by a process-wide
// counter of their own.
class SensorBasis {
public:
    SensorBasis() : ID(next_ID++) {}
    virtual ~SensorBasis() {}

    // Adds the sensor's output pattern into the vector; the base adds nothing.
    virtual void assemble_Output_Vector(GlobalVectorBasis*) {}

    int get_ID() const { return ID; }

protected:
    int ID;

private:
    static int next_ID;
};

#endif
