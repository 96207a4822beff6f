#ifndef OLVEX_INTERFACE_COUPLEDPARTITION2D_H
#define OLVEX_INTERFACE_COUPLEDPARTITION2D_H

#include "interface/CoupledPartitionBasis.h"

// Kind 1: the elements' surface as one mesh; forces act on the displacement
// DOFs, the displacements are sent from the nodes' results.
class CoupledPartition2D : public CoupledPartitionBasis {
public:
    using CoupledPartitionBasis::CoupledPartitionBasis;
    void send_Geometry(int& tag, Communicator& comm) override;
    void send_Displacements(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;
    void send_Results(int key, int& tag, Communicator& comm) override;
    void receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;
};

#endif
