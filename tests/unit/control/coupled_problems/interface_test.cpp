// The coupling interface and its partitions: geometry messages, tags, and
// the mapping of received forces and sent results to the structure's DOFs.

#include "unit/control/coupled_problems/CoupledFixtures.h"

#include "support/LogCapture.h"
#include "support/ModelFixtures.h"

#include "fem_kernel/bound_con/dirichlet/BcDirichletSpcZero.h"
#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/node/Node.h"
#include "interface/CoupledPartitionBasis.h"
#include "math/global_mat_vec/GlobalVectorC.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using coupled_test::ScriptedCommunicator;
using coupled_test::ScriptedInterface;
using olvex_test::MatrixElement;

namespace {

// The order matters: entries 0 to 2 of a result vector are the mid-surface displacements and
// entries 3 to 5 the director differences. Partitions with two faces need all six types.
const std::vector<int> kShellTypes{DISP_X, DISP_Y, DISP_Z, DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z};
const std::vector<int> kMembraneTypes{DISP_X, DISP_Y, DISP_Z};

// A flat element of thickness 0.1 in the x-y plane: its face points lie
// 0.05 above and below each node.
class PlateElement : public MatrixElement {
public:
    PlateElement(int id, const std::vector<Node*>& nodes, const std::vector<int>& types)
        : MatrixElement(id, nullptr, nodes, types, 5) {}
    // The factor picks the face: 1 gives the upper point and -1 the lower one, so a node at z = 0
    // yields 0.05 and -0.05.
    std::vector<double> get_Surface_Node_Coords(Node* node, double factor) override {
        return {node->get_X(), node->get_Y(), node->get_Z() + 0.05 * factor};
    }
};

// Nodes on a grid and flat elements over them, numbered in creation order.
struct Mesh {
    // Nodes come before elements so that the elements, which point to them, are destroyed first.
    // The unique_ptr entries keep the raw pointers handed out below valid while the vectors grow.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<ElementBasis>> elements;
    Node* node(int id, double x, double y) {
        nodes.emplace_back(new Node(id, x, y, 0.0));
        return nodes.back().get();
    }
    ElementBasis* element(int id, const std::vector<Node*>& element_nodes, const std::vector<int>& types) {
        elements.emplace_back(new PlateElement(id, element_nodes, types));
        return elements.back().get();
    }
    // Equation numbers 1, 2, ... over every DOF of every node.
    int number() {
        // The counter is advanced by each node, so the return value is the number of equations and
        // thus the size for a global vector. A support has to be activated before this call, as a
        // held DOF gets no equation.
        int counter = 0;
        for (auto& n : nodes) n->set_Equation_Nr(counter);
        return counter;
    }
    // Two quadrilaterals sharing the edge 2-5:  4 5 6 / 1 2 3.
    std::vector<ElementBasis*> two_Quads(const std::vector<int>& types) {
        // Call this once on an empty mesh: the tests rely on nodes[0] being node 1, nodes[1] node
        // 2 and so on. The corners run around each element, which gives the first-appearance order
        // 1, 2, 5, 4, 3, 6.
        Node* n1 = node(1, 0, 0);
        Node* n2 = node(2, 1, 0);
        Node* n3 = node(3, 2, 0);
        Node* n4 = node(4, 0, 1);
        Node* n5 = node(5, 1, 1);
        Node* n6 = node(6, 2, 1);
        return {element(1, {n1, n2, n5, n4}, types), element(2, {n2, n3, n6, n5}, types)};
    }
};

double value_At(GlobalVectorBasis& v, Node* node, int type) {
    std::vector<int> eqns;
    std::vector<double> weights;
    node->get_Eqn_Nr_And_Weight(type, eqns, weights);
    // Equation numbers start at 1 while vector positions start at 0. A DOF without an equation
    // reads as 0.0, so a held DOF and an unloaded one look alike here; the weights are not used.
    return eqns.empty() || eqns[0] < 1 ? 0.0 : v.get_Value_At(eqns[0] - 1);
}

}  // namespace

// ------------------------------------------------------------ geometry

TEST(CouplingGeometry, SurfaceMeshListsSharedNodesOnceInFirstAppearanceOrder) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kMembraneTypes);
    ScriptedInterface s(3);
    // The four numbers are the interface ID, the NIP, the kind of partition (1 one surface, 2 both
    // shell faces, 3 both faces plus border) and the director flag. The next list holds one mesh
    // tag per mesh.
    s.interface->create_Partition(quads, {1, 7, 1, 0}, {42}, {});
    olvex_test::LogCapture log;
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();

    EXPECT_TRUE(s.comm->active);
    EXPECT_TRUE(s.comm->finished);
    EXPECT_TRUE(log.contains("Number of Communications: 1", "info"));
    EXPECT_TRUE(log.contains("Sending geometry of Partition 1", "info"));
    const auto& m = s.comm->sent;
    // One info message announces the number of meshes and the base tag, 100 times the process
    // number. Five messages per mesh follow: sizes with mesh tag, coordinates, node numbers,
    // corners per element and connectivity.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].kind, "info");
    EXPECT_EQ(m[0].ints, (std::vector<int>{1, 300}));
    EXPECT_EQ(m[0].tag, 300);
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(m[i].tag, 300);
    EXPECT_EQ(m[1].ints, (std::vector<int>{6, 2, 42}));
    // Nodes 1, 2, 5, 4, 3, 6.
    EXPECT_EQ(m[2].doubles, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}));
    EXPECT_EQ(m[3].ints, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m[4].ints, (std::vector<int>{4, 4}));
    // Connectivity uses positions in the sent node list, counted from 0, and not node IDs. The
    // second element has nodes 2, 3, 6, 5, which stand at positions 1, 4, 5, 2.
    EXPECT_EQ(m[5].ints, (std::vector<int>{0, 1, 2, 3, 1, 4, 5, 2}));
    EXPECT_EQ(s.interface->get_Partition(0)->get_Node_Ids(), (std::vector<int>{1, 2, 5, 4, 3, 6}));
    // Running the preparation again adds nothing.
    s.interface->get_Partition(0)->prepare_Geometry();
    EXPECT_EQ(s.interface->get_Partition(0)->get_Node_Ids().size(), 6u);
}

TEST(CouplingGeometry, TwoShellFacePartitionsUseFourTagsAndFiveMessagesPerMesh) {
    Mesh mesh;
    Node* a = mesh.node(1, 0, 0);
    Node* b = mesh.node(2, 1, 0);
    Node* c = mesh.node(3, 0, 1);
    Node* d = mesh.node(4, 1, 1);
    ElementBasis* tri = mesh.element(1, {a, b, c}, kShellTypes);
    ElementBasis* tri2 = mesh.element(2, {b, d, c}, kShellTypes);
    const int p = 2;
    ScriptedInterface s(p);
    s.interface->create_Partition({tri}, {1, 1, 2, 1}, {5, 6}, {});
    // The triangle belongs to both partitions; each one numbers its nodes for itself, so the
    // second sends four nodes and two elements whatever the first has sent.
    s.interface->create_Partition({tri, tri2}, {1, 2, 2, 1}, {7, 8}, {});
    olvex_test::LogCapture log;
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();

    EXPECT_TRUE(log.contains("Number of Communications: 4", "info"));
    const auto& m = s.comm->sent;
    ASSERT_EQ(m.size(), 1u + 4 * 5);
    EXPECT_EQ(m[0].ints, (std::vector<int>{4, 100 * p}));
    // Each partition contributes two meshes of equal size, one per face, so the counts come in
    // pairs while the mesh tag and the message tag change with every mesh.
    const int n[4] = {3, 3, 4, 4}, e[4] = {1, 1, 2, 2}, mesh_tag[4] = {5, 6, 7, 8};
    for (int k = 0; k < 4; ++k) {
        const size_t first = 1 + 5 * static_cast<size_t>(k);
        for (size_t i = first; i < first + 5; ++i) EXPECT_EQ(m[i].tag, 100 * p + k);
        EXPECT_EQ(m[first].ints, (std::vector<int>{n[k], e[k], mesh_tag[k]}));
        EXPECT_EQ(m[first + 1].doubles.size(), 3u * n[k]);
        EXPECT_EQ(m[first + 2].ints.size(), static_cast<size_t>(n[k]));
        EXPECT_EQ(m[first + 3].ints, std::vector<int>(static_cast<size_t>(e[k]), 3));
        // Connectivity has a fixed width of four entries per element, even for triangles; the
        // corner counts in the message before it tell how many are meant.
        EXPECT_EQ(m[first + 4].ints.size(), 4u * e[k]);
    }
    // Upper face first, then the lower one; the triangle's fourth entry is -1.
    EXPECT_EQ(m[2].doubles, (std::vector<double>{0, 0, 0.05, 1, 0, 0.05, 0, 1, 0.05}));
    EXPECT_EQ(m[7].doubles, (std::vector<double>{0, 0, -0.05, 1, 0, -0.05, 0, 1, -0.05}));
    EXPECT_EQ(m[5].ints, (std::vector<int>{0, 1, 2, -1}));
}

TEST(CouplingGeometry, ClosedPartitionSendsABorderBandOfQuadrilaterals) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
    Node* n1 = mesh.nodes[0].get();
    Node* n2 = mesh.nodes[1].get();
    Node* n3 = mesh.nodes[2].get();
    ScriptedInterface s(0);
    // The border list is read in pairs, one pair per edge: 1-2 and 2-3. Node 2 has to be named
    // twice, and each edge sends its own four points, so the band has 8 nodes and 2 elements.
    s.interface->create_Partition(quads, {1, 1, 3, 1}, {1, 2, 3}, {n1, n2, n2, n3});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();

    const auto& m = s.comm->sent;
    ASSERT_EQ(m.size(), 1u + 3 * 5);
    EXPECT_EQ(m[0].ints, (std::vector<int>{3, 0}));
    // The band is the third mesh, so its messages start at 1 + 2 * 5 = 11.
    EXPECT_EQ(m[11].tag, 2);
    EXPECT_EQ(m[11].ints, (std::vector<int>{8, 2, 3}));
    EXPECT_EQ(m[12].doubles, (std::vector<double>{0, 0, 0.05, 0, 0, -0.05, 1, 0, 0.05, 1, 0, -0.05,  //
                                                  1, 0, 0.05, 1, 0, -0.05, 2, 0, 0.05, 2, 0, -0.05}));
    // The points are sent as upper and lower of the first node, then upper and lower of the
    // second. Numbering the last two 3 and 2 makes the corner order 0, 1, 2, 3 run around the
    // quadrilateral; 0, 1, 2, 3 here would make its sides cross.
    EXPECT_EQ(m[13].ints, (std::vector<int>{0, 1, 3, 2, 4, 5, 7, 6}));
    EXPECT_EQ(m[14].ints, (std::vector<int>{4, 4}));
    EXPECT_EQ(m[15].ints, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(CouplingGeometry, InterfaceWithoutPartitionsSendsOnlyTheCountAndStaysInactive) {
    ScriptedInterface s(1);
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    EXPECT_FALSE(s.interface->is_Active());
    ASSERT_EQ(s.comm->sent.size(), 1u);
    EXPECT_EQ(s.comm->sent[0].ints, (std::vector<int>{0, 100}));
    GlobalVectorC v(3);
    s.interface->receive_Forces(&v);
    s.interface->send_Results(DISP);
    // The communicator records receives as well as sends, so an unchanged count shows that neither
    // call reached it.
    EXPECT_EQ(s.comm->sent.size(), 1u);
}

TEST(CouplingGeometry, WrongNumberOfMeshTagsEndsTheRun) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
    ScriptedInterface s(0);
    // Two faces need two mesh tags, but one is given. Creating the partition passes; the count is
    // checked when the geometry is sent.
    s.interface->create_Partition(quads, {1, 1, 2, 1}, {1}, {});
    s.interface->initialize_Communication();
    OLVEX_EXPECT_FATAL(s.interface->send_Interface_Geometry(),
                       "Error in CoupledPartition3D::send_Geometry:(.|\n)*No valid number of Meshtags! Exit!");
}

TEST(CouplingPartitions, RefusedEntriesNameTheInterfaceAndTheNip) {
    Mesh mesh;
    std::vector<ElementBasis*> membranes = mesh.two_Quads(kMembraneTypes);
    Node* n1 = mesh.nodes[0].get();
    Interface interface(4);
    const std::string head = "Error in Interface::create_Partition:\n.*error by reading Interface with ID 4 & NIP 9";
    // The refusals in turn: an empty element list, two faces asked of elements with three DOF
    // types, and a kind that does not exist, for which just the common heading is checked.
    OLVEX_EXPECT_FATAL(interface.create_Partition({}, {4, 9, 1, 0}, {1}, {}), head + "(.|\n)*no elements");
    OLVEX_EXPECT_FATAL(interface.create_Partition(membranes, {4, 9, 2, 0}, {1, 2}, {}), head + "(.|\n)*six DOF types");
    OLVEX_EXPECT_FATAL(interface.create_Partition(membranes, {4, 9, 5, 0}, {1}, {}), head);

    Mesh shells;
    std::vector<ElementBasis*> quads = shells.two_Quads(kShellTypes);
    // The elements have six DOF types and there are three mesh tags, so the border is what is left
    // to refuse: three nodes do not form pairs.
    OLVEX_EXPECT_FATAL(interface.create_Partition(quads, {4, 9, 3, 0}, {1, 2, 3}, {n1, n1, n1}),
                       head + "(.|\n)*odd number of entries in the BORDER-Vector");
}

// ------------------------------------------------------------ forces

TEST(CouplingForces, EqualFaceForcesAddTwiceToDisplacementsAndNothingToDirectors) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
    GlobalVectorC v(mesh.number());
    ScriptedInterface s(0);
    s.interface->create_Partition(quads, {1, 1, 2, 1}, {1, 2}, {});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    std::vector<double> f;
    // Node i of the partition gets (1 + i, -2, 0.5) on each face. The sums are 2 (1 + i), -4 and
    // 1, and the face difference is zero, so the directors get nothing even though their flag is
    // set.
    for (int i = 0; i < 6; ++i) f.insert(f.end(), {1.0 + i, -2.0, 0.5});
    s.comm->forces = {f, f};
    s.interface->receive_Forces(&v);

    const std::vector<Node*>& nodes = s.interface->get_Partition(0)->get_Nodes();
    // The loop runs over the partition's nodes and not the mesh's, because the index i of the
    // scripted forces follows the partition's order.
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_DOUBLE_EQ(value_At(v, nodes[i], DISP_X), 2.0 * (1.0 + i));
        EXPECT_DOUBLE_EQ(value_At(v, nodes[i], DISP_Y), -4.0);
        EXPECT_DOUBLE_EQ(value_At(v, nodes[i], DISP_Z), 1.0);
        for (int t : {DIR_DIFF_SHELL8_X, DIR_DIFF_SHELL8_Y, DIR_DIFF_SHELL8_Z})
            EXPECT_DOUBLE_EQ(value_At(v, nodes[i], t), 0.0);
    }
    const auto receives = s.comm->of_Kind("receive");
    ASSERT_EQ(receives.size(), 2u);
    // Receive tags are 10000 plus the mesh's geometry tag, which for process 0 counts from 0.
    EXPECT_EQ(receives[0].tag, 10000);
    EXPECT_EQ(receives[1].tag, 10001);
}

TEST(CouplingForces, DirectorFlagDecidesWhetherTheFaceDifferenceReachesTheDirectors) {
    for (int flag : {0, 1}) {
        for (int kind : {2, 3}) {
            Mesh mesh;
            std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
            GlobalVectorC v(mesh.number());
            ScriptedInterface s(0);
            std::vector<int> tags{1, 2};
            if (kind == 3) tags.push_back(3);
            std::vector<Node*> border;
            if (kind == 3) border = {mesh.nodes[0].get(), mesh.nodes[1].get()};
            s.interface->create_Partition(quads, {1, 1, kind, flag}, tags, border);
            s.interface->initialize_Communication();
            s.interface->send_Interface_Geometry();
            // Upper 3 and lower 1 give the sum 4 for the displacements and half the difference, (3
            // - 1) / 2 = 1, for the directors. The twelve values of 9 belong to the border's four
            // points; they are received but must not change the 4 at the border nodes. Kind 2
            // leaves them in the queue.
            s.comm->forces = {std::vector<double>(18, 3.0), std::vector<double>(18, 1.0), std::vector<double>(12, 9.0)};
            s.interface->receive_Forces(&v);
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " flag " << flag);
            for (const auto& n : mesh.nodes) {
                EXPECT_DOUBLE_EQ(value_At(v, n.get(), DISP_Y), 4.0);
                EXPECT_DOUBLE_EQ(value_At(v, n.get(), DIR_DIFF_SHELL8_Y), flag ? 1.0 : 0.0);
            }
            // A closed partition receives with three tags, as it sends.
            const auto receives = s.comm->of_Kind("receive");
            ASSERT_EQ(receives.size(), kind == 3 ? 3u : 2u);
            EXPECT_EQ(receives.back().tag, kind == 3 ? 10002 : 10001);
        }
    }
}

TEST(CouplingForces, HeldDofReceivesNothingAndBuffersStartAtZero) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kMembraneTypes);
    Node* held = mesh.nodes[0].get();
    BcDirichletSpcZero support(held, {DISP_X});
    // The support must be active before the equations are numbered; otherwise the held DOF would
    // get an equation and its force would be added to the vector.
    support.activate_Yourself();
    GlobalVectorC v(mesh.number());
    ScriptedInterface s(0);
    s.interface->create_Partition(quads, {1, 1, 1, 0}, {1}, {});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    s.comm->forces = {std::vector<double>(18, 1.0)};
    s.interface->receive_Forces(&v);
    double total = 0.0;
    for (int i = 0; i < v.get_Size(); ++i) total += v.get_Value_At(i);
    // Six nodes with three components of 1 make 18, and the held one drops out.
    EXPECT_DOUBLE_EQ(total, 17.0);
    EXPECT_DOUBLE_EQ(value_At(v, held, DISP_Y), 1.0);

    // Nothing delivered: the zeroed buffer adds nothing.
    GlobalVectorC w(v.get_Size());
    s.interface->receive_Forces(&w);
    for (int i = 0; i < w.get_Size(); ++i) EXPECT_EQ(w.get_Value_At(i), 0.0);
    // The fake copies the buffer before writing into it, so this shows what the partition handed
    // over: zeros, although the call before had filled in ones.
    EXPECT_EQ(s.comm->of_Kind("receive").back().doubles, std::vector<double>(18, 0.0));
}

TEST(CouplingForces, ReceivingOverShellFacesThenASurfaceRunsTheTagsOnPerMesh) {
    Mesh mesh;
    std::vector<ElementBasis*> shells = mesh.two_Quads(kShellTypes);
    Mesh other;
    std::vector<ElementBasis*> membranes = other.two_Quads(kMembraneTypes);
    GlobalVectorC v(mesh.number());
    ScriptedInterface s(0);
    s.interface->create_Partition(shells, {1, 1, 2, 0}, {1, 2}, {});
    s.interface->create_Partition(membranes, {1, 2, 1, 0}, {3}, {});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    s.interface->receive_Forces(&v);
    const auto receives = s.comm->of_Kind("receive");
    ASSERT_EQ(receives.size(), 3u);
    EXPECT_EQ(receives[0].tag, 10000);
    EXPECT_EQ(receives[1].tag, 10001);
    // Receive tags count meshes across partitions: the two shell faces use up 0 and 1, so the
    // surface continues with 2 and does not start again.
    EXPECT_EQ(receives[2].tag, 10002);
}

// ------------------------------------------------------------ results

TEST(CouplingResults, FacesMoveByTheMidSurfacePlusOrMinusTheDirectorDifference) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
    for (const auto& n : mesh.nodes) {
        const double i = n->get_ID();
        Node::Vector r(6);
        // Node i gets 10 i + k in entry k, so a wrong node or component shows up in the sent
        // numbers.
        for (int k = 0; k < 6; ++k) r(k) = i * 10 + k;
        n->set_Result2Dofs(DISP, kShellTypes, r);
    }
    ScriptedInterface s(1);
    Node* n1 = mesh.nodes[0].get();
    Node* n2 = mesh.nodes[1].get();
    s.interface->create_Partition(quads, {1, 1, 3, 1}, {1, 2, 3}, {n1, n2});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    // The geometry messages are dropped so that the indices below count result messages alone.
    s.comm->sent.clear();
    s.interface->send_Results(DISP);

    const auto& m = s.comm->sent;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].tag, 20100);
    EXPECT_EQ(m[1].tag, 20101);
    EXPECT_EQ(m[2].tag, 20102);
    // Node 1 first: (10, 11, 12) +- (13, 14, 15).
    EXPECT_EQ(std::vector<double>(m[0].doubles.begin(), m[0].doubles.begin() + 3), (std::vector<double>{23, 25, 27}));
    EXPECT_EQ(std::vector<double>(m[1].doubles.begin(), m[1].doubles.begin() + 3), (std::vector<double>{-3, -3, -3}));
    // The band repeats the face values in the order of its points, upper before lower. Node 2 has
    // (20, 21, 22) and (23, 24, 25), so its upper point moves by (43, 45, 47) and its lower one by
    // (-3, -3, -3).
    EXPECT_EQ(m[2].doubles, (std::vector<double>{23, 25, 27, -3, -3, -3, 43, 45, 47, -3, -3, -3}));
}

TEST(CouplingResults, NodeWithoutResultsEndsTheRun) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kMembraneTypes);
    ScriptedInterface s(0);
    s.interface->create_Partition(quads, {1, 1, 1, 0}, {1}, {});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    // The geometry goes out without results on the nodes; they are first needed when the
    // displacements are sent.
    OLVEX_EXPECT_FATAL(s.interface->send_Results(DISP),
                       "Error in CoupledPartition3Dclosed::send_Results:\n.*Bad answer: node [0-9]+ has no results");
}

TEST(CouplingResults, ClosedPartitionSendsDisplacementsFromAGlobalVector) {
    Mesh mesh;
    std::vector<ElementBasis*> quads = mesh.two_Quads(kShellTypes);
    Node* n1 = mesh.nodes[0].get();
    BcDirichletSpcZero support(n1, {DISP_X});
    support.activate_Yourself();
    GlobalVectorC v(mesh.number());
    // Every entry differs and none is zero, so a wrong equation or an added director difference
    // would be seen.
    for (int i = 0; i < v.get_Size(); ++i) v.set_Value_At(i, i + 1.0);
    ScriptedInterface s(0);
    // A pair may name the same node twice; the band still counts two entries with two points each,
    // hence the 12 values below.
    s.interface->create_Partition(quads, {1, 1, 3, 1}, {1, 2, 3}, {n1, n1});
    s.interface->initialize_Communication();
    s.interface->send_Interface_Geometry();
    s.comm->sent.clear();
    s.interface->send_Displacements(&v);
    const auto& m = s.comm->sent;
    ASSERT_EQ(m.size(), 3u);
    // Displacements taken from a global vector leave the director differences out, so both faces
    // get the mid-surface values; send_Results above tells the faces apart.
    EXPECT_EQ(m[0].doubles, m[1].doubles);
    // Node 1's DISP_X is held (no equation): 0 is sent for it.
    EXPECT_EQ(m[0].doubles[0], 0.0);
    EXPECT_EQ(m[0].doubles[1], value_At(v, n1, DISP_Y));
    EXPECT_EQ(m[2].doubles.size(), 12u);
    EXPECT_EQ(m[2].tag, 20002);
}
