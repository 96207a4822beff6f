#ifndef OLVEX_INTERFACE_INTERFACE_H
#define OLVEX_INTERFACE_INTERFACE_H

#include "interface/Communicator.h"

#include <memory>
#include <vector>

class CoupledPartitionBasis;
class ElementBasis;
class GlobalVectorBasis;
class Node;

// The structure's side of the exchange with a coupling partner (input block
// EL-IF): the communicator and the coupling partitions in the order they were
// added. Every operation hands a running tag to the partitions in list order;
// the first tags derive from the process number p: geometry 100 p, received
// forces 10000 + 100 p, sent results 20000 + 100 p.
class Interface {
public:
    // With the in-process communicator unless another one is given (owned).
    explicit Interface(int id, std::unique_ptr<Communicator> communicator = nullptr);
    ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Builds the partition of the kind header[2] names (1 surface, 2 shell
    // faces, 3 shell faces with a border band; only kind 3 takes the border
    // nodes) and appends it. Refused, naming the interface and the NIP: any
    // other kind, a partition without elements, a kind 2 or 3 partition whose
    // first element has fewer than six DOF types (the exchange reads six
    // results per node), a kind 3 border list of odd length.
    void create_Partition(std::vector<ElementBasis*> elements, std::vector<int> header, std::vector<int> mesh_tags,
                          std::vector<Node*> border_nodes);

    void initialize_Communication();
    void send_Interface_Geometry();
    // Adds the partner's forces into the vector (nothing when not active).
    void receive_Forces(GlobalVectorBasis* vec);
    // Sends the nodes' results under the key (nothing when not active).
    void send_Results(int key);
    void send_Displacements(GlobalVectorBasis* vec);
    int receive_Convergence_Tag();
    void finalize_Communication();

    int get_ID() const { return ID; }
    int get_Num_Partitions() const { return static_cast<int>(partitions.size()); }
    CoupledPartitionBasis* get_Partition(int i) const { return partitions[static_cast<size_t>(i)].get(); }
    bool is_Active() const { return active; }
    int get_Process_Number() const { return process_number; }
    Communicator& get_Communicator() { return *communicator; }

private:
    int ID;
    std::vector<std::unique_ptr<CoupledPartitionBasis>> partitions;
    bool active = false;
    int process_number = -1;
    std::unique_ptr<Communicator> communicator;
};

#endif
