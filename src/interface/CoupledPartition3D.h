#ifndef OLVEX_INTERFACE_COUPLEDPARTITION3D_H
#define OLVEX_INTERFACE_COUPLEDPARTITION3D_H

#include "interface/CoupledPartitionBasis.h"

// Kind 2: the upper and the lower face of a shell as two meshes (first and
// second mesh tag). A face point moves by the mid-surface displacement plus
// (upper) or minus (lower) the director difference.
class CoupledPartition3D : public CoupledPartitionBasis {
public:
    using CoupledPartitionBasis::CoupledPartitionBasis;
    void send_Geometry(int& tag, Communicator& comm) override;
    void send_Displacements(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;
    void send_Results(int key, int& tag, Communicator& comm) override;
    void receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;

protected:
    // The two face meshes, each with its mesh tag.
    void send_Faces(int& tag, Communicator& comm);
    void send_Face_Results(int key, int& tag, Communicator& comm);
};

#endif
