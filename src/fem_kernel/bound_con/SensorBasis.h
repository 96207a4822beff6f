#ifndef OLVEX_FEM_KERNEL_BOUND_CON_SENSORBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_SENSORBASIS_H

#include <string>
#include <vector>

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

    // The ID of the input block that made it (-1: none), for messages.
    void set_Block_ID(int id) { block_ID = id; }
    int get_Block_ID() const { return block_ID; }
    // The node DOFs along which it acts but which reach no unknown of the
    // numbered system (held by a Dirichlet condition), as "node 5 DISP_Z";
    // the base has none.
    virtual std::vector<std::string> held_Dofs() const { return {}; }

protected:
    int ID;
    int block_ID = -1;

private:
    static int next_ID;
};

#endif
