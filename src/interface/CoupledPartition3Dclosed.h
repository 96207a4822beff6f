#ifndef OLVEX_INTERFACE_COUPLEDPARTITION3DCLOSED_H
#define OLVEX_INTERFACE_COUPLEDPARTITION3DCLOSED_H

#include "interface/CoupledPartition3D.h"

// Kind 3: the two shell faces and, as a third mesh, a band of quadrilaterals
// that closes the gap between them along a border. Consecutive border nodes
// form pairs (a, b), one border edge each.
class CoupledPartition3Dclosed : public CoupledPartition3D {
public:
    CoupledPartition3Dclosed(std::vector<ElementBasis*> elements, std::vector<int> header,
                             std::vector<int> mesh_tags, std::vector<Node*> border_nodes);
    void send_Geometry(int& tag, Communicator& comm) override;
    void send_Displacements(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;
    void send_Results(int key, int& tag, Communicator& comm) override;
    void receive_Forces(GlobalVectorBasis& vec, int& tag, Communicator& comm) override;

    const std::vector<Node*>& get_Border_Nodes() const { return border_nodes; }

private:
    std::vector<Node*> border_nodes;
};

#endif
