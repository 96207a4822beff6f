#include "interface/Interface.h"

#include "fem_kernel/elements/ElementBasis.h"
#include "interface/Communicator.h"
#include "interface/CoupledPartition2D.h"
#include "interface/CoupledPartition3D.h"
#include "interface/CoupledPartition3Dclosed.h"
#include "output/LogSinks.h"

#include <utility>

Interface::Interface(int id, std::unique_ptr<Communicator> comm)
    : ID(id), communicator(comm ? std::move(comm) : std::unique_ptr<Communicator>(new Communicator())) {}

Interface::~Interface() {}

void Interface::create_Partition(std::vector<ElementBasis*> elements, std::vector<int> header,
                                 std::vector<int> mesh_tags, std::vector<Node*> border_nodes) {
    header.resize(4, 0);
    const int kind = header[2];
    // The lines of a refused partition: heading, the interface, and the reason where one is known.
    auto refusal = [&](const char* reason) {
        olvex_log::Lines lines = {"Error in Interface::create_Partition:",
                                  olvex_log::format("error by reading Interface with ID %i & NIP %i", header[0],
                                                    header[1])};
        if (reason) lines.push_back(reason);
        return lines;
    };
    if (kind < 1 || kind > 3) OLVEX_FAIL_LINES(refusal(nullptr));
    if (elements.empty()) OLVEX_FAIL_LINES(refusal("The partition holds no elements! Please check the Inputfile!!!"));
    if (kind >= 2) {
        std::vector<int> types;
        elements.front()->get_Dof_Types(types);
        if (types.size() < 6)
            OLVEX_FAIL_LINES(refusal(
                "for this export type the elements need six DOF types (displacements and director differences)!!!"));
    }
    if (kind == 3 && border_nodes.size() % 2 != 0)
        OLVEX_FAIL_LINES(refusal("odd number of entries in the BORDER-Vector! Please check the Inputfile!!!"));

    CoupledPartitionBasis* partition = nullptr;
    if (kind == 1)
        partition = new CoupledPartition2D(std::move(elements), std::move(header), std::move(mesh_tags));
    else if (kind == 2)
        partition = new CoupledPartition3D(std::move(elements), std::move(header), std::move(mesh_tags));
    else
        partition = new CoupledPartition3Dclosed(std::move(elements), std::move(header), std::move(mesh_tags),
                                                 std::move(border_nodes));
    partitions.emplace_back(partition);
}

void Interface::initialize_Communication() {
    active = !partitions.empty();
    communicator->init(active);
    process_number = communicator->get_Own_Number();
}

void Interface::send_Interface_Geometry() {
    int communications = 0;
    for (const auto& partition : partitions) {
        const int kind = partition->get_Kind();
        if (kind < 1 || kind > 3)
            OLVEX_FAIL_LINES("Error in Interface::send_Interface_Geometry:",
                             "error in Interface::send_Interface_Geometry()");
        communications += kind;
    }
    rInfo("Number of Communications: %i", communications);
    int tag = Communicator::geometry_Tag(process_number);
    const int info[2] = {communications, tag};
    communicator->send_Info(info, tag);
    for (size_t i = 0; i < partitions.size(); ++i) {
        rInfo("Sending geometry of Partition %i", static_cast<int>(i + 1));
        partitions[i]->send_Geometry(tag, *communicator);
    }
    communicator->finish_Sending();
}

void Interface::receive_Forces(GlobalVectorBasis* vec) {
    if (!active) return;
    int tag = Communicator::force_Receive_Tag(process_number);
    for (const auto& partition : partitions) partition->receive_Forces(*vec, tag, *communicator);
}

void Interface::send_Results(int key) {
    if (!active) return;
    int tag = Communicator::result_Send_Tag(process_number);
    for (const auto& partition : partitions) partition->send_Results(key, tag, *communicator);
}

void Interface::send_Displacements(GlobalVectorBasis* vec) {
    if (!active) return;
    int tag = Communicator::result_Send_Tag(process_number);
    for (const auto& partition : partitions) partition->send_Displacements(*vec, tag, *communicator);
}

int Interface::receive_Convergence_Tag() { return communicator->receive_Tag(); }

void Interface::finalize_Communication() { communicator->finalize(); }
