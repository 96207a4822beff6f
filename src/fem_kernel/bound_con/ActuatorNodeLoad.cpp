#include "fem_kernel/bound_con/ActuatorNodeLoad.h"

#include "fem_kernel/bound_con/NodeLoad.h"

int ActuatorBasis::next_ID = 0;

void ActuatorNodeLoad::assemble_Input_Vector(GlobalVectorBasis* vec) { node_load->ass_Your_Load_Pattern(vec); }
