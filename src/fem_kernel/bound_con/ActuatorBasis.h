#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ACTUATORBASIS_H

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

protected:
    int ID;

private:
    static int next_ID;
};

#endif
