#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORBASIS_H

#include <string>
#include <vector>

class GlobalVectorBasis;

// One input of a controlled system, as a load pattern. Actuators are numbered
// 0, 1, 2, ... in construction order by a process-wide counter.
class ActuatorBasis {
public:
    ActuatorBasis() : ID(next_ID++) {}
    virtual ~ActuatorBasis() {}

    // Adds the actuator's input pattern into the vector; the base adds nothing.
    virtual void assemble_Input_Vector(GlobalVectorBasis*) {}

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
