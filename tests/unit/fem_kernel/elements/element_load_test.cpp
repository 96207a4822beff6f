#include "control/Part.h"
#include "fem_kernel/bound_con/CompCase.h"
#include "fem_kernel/bound_con/LoadCurveConst.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/elements/ElementsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace elements_test;

namespace {

// Two triangles of part 1 sharing nodes 2 and 3.
struct TwoTriangles {
    Node n1{1, 0, 0, 0}, n2{2, 1, 0, 0}, n3{3, 0, 1, 0}, n4{4, 1, 1, 0};
    Part part{1, "roof"};
    LoadedElement e1{1, &part, {&n1, &n2, &n3}};
    LoadedElement e2{2, &part, {&n2, &n4, &n3}};
    ~TwoTriangles() {
        for (Node* n : {&n1, &n2, &n3, &n4}) n->delete_Dofs();
    }
};

ElementBasis::Vector vec(std::initializer_list<double> values) {
    ElementBasis::Vector v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

}  // namespace

TEST(ElementLoads, DirectedLoadsGiveUnitDirectionAndScaledValue) {
    TwoTriangles m;
    ElementLoadGeneralDead dead(1, nullptr, {&m.e1}, {0, 0, -2}, 5.0);
    ElementLoadGeneralPres pres(2, nullptr, {&m.e1}, {3, 0, 4}, 1.0);
    ElementLoadGeneralSnow snow(3, nullptr, {&m.e1}, {0, 0, -1}, 1.0);
    ElementLoadGeneralTemperature temperature(4, {&m.part}, nullptr);
    EXPECT_EQ(snow.get_Load_Type(), 0);
    EXPECT_EQ(dead.get_Load_Type(), 1);
    EXPECT_EQ(pres.get_Load_Type(), 2);
    EXPECT_EQ(temperature.get_Load_Type(), 3);

    ElementLoadGeneralDirected::Vector3 direction;
    double value = -1.0;
    dead.get_Load_Values(direction, value);
    EXPECT_EQ(value, 0.0);  // not activated yet
    dead.activate_Yourself(1.5);
    dead.get_Load_Values(direction, value);
    EXPECT_DOUBLE_EQ(direction(0), 0.0);
    EXPECT_DOUBLE_EQ(direction(1), 0.0);
    EXPECT_DOUBLE_EQ(direction(2), -1.0);
    EXPECT_DOUBLE_EQ(value, 7.5);
    pres.get_Load_Values(direction, value);
    EXPECT_DOUBLE_EQ(direction(0), 0.6);
    EXPECT_DOUBLE_EQ(direction(2), 0.8);

    // The activation factor stays after deactivation.
    dead.deactivate_Yourself();
    EXPECT_DOUBLE_EQ(dead.get_Activation_Factor(), 1.5);
}

TEST(ElementLoads, ValueFollowsTheCurveAtTheLoadTime) {
    TwoTriangles m;
    LinearCurve curve(0.25);  // 0.5 at t = 2
    LoadCurveConst constant(2, 1.0);
    ElementLoadGeneralDead dead(1, &curve, {&m.e1, &m.e2}, {0, 0, -2}, 5.0);
    ElementLoadGeneralPres pres(2, &curve, {&m.e1}, {0, 0, 1}, 5.0);
    ElementLoadGeneralSnow snow(3, &constant, {&m.e1}, {0, 0, 1}, 5.0);
    dead.activate_Yourself(1.5);
    pres.activate_Yourself(1.5);
    snow.activate_Yourself(1.5);

    ElementLoadGeneralDirected::Vector3 direction;
    double value = 0.0;
    for (ElementLoadGeneralDirected* load : {static_cast<ElementLoadGeneralDirected*>(&dead),
                                             static_cast<ElementLoadGeneralDirected*>(&pres)}) {
        load->get_Load_Values(direction, value);
        EXPECT_DOUBLE_EQ(value, 0.0);  // factor 0 at t = 0
        load->set_Time(2.0);           // no new activation
        load->get_Load_Values(direction, value);
        EXPECT_DOUBLE_EQ(value, 3.75);
        load->time = 4.0;  // the load case may write the time directly
        load->get_Load_Values(direction, value);
        EXPECT_DOUBLE_EQ(value, 7.5);
    }
    snow.set_Time(2.0);
    snow.get_Load_Values(direction, value);
    EXPECT_DOUBLE_EQ(value, 7.5);
}

TEST(ElementLoads, ActivationFillsTheElementListsAndAssemblesThroughTheElements) {
    TwoTriangles m;
    ElementLoadGeneralDead dead(1, nullptr, {&m.e1, &m.e2}, {0, 0, -1}, 2.0);
    ElementLoadGeneralSnow snow(2, nullptr, {&m.e2}, {0, 0, -1}, 1.0);

    dead.activate_Yourself(1.0);
    dead.activate_Yourself(1.0);  // twice: entered twice
    snow.activate_Yourself(1.0);
    EXPECT_EQ(m.e1.get_Loads_Dead(), (std::vector<ElementLoadBasis*>{&dead, &dead}));
    EXPECT_EQ(m.e2.get_Loads_Dead(), (std::vector<ElementLoadBasis*>{&dead, &dead}));
    EXPECT_EQ(m.e2.get_Loads_Snow(), (std::vector<ElementLoadBasis*>{&snow}));
    EXPECT_TRUE(m.e1.get_Loads_Snow().empty());
    EXPECT_TRUE(m.e1.get_Loads_Pres().empty());

    // Number the 12 DOFs of the four nodes and assemble the dead load once.
    int counter = 0;
    for (Node* n : {&m.n1, &m.n2, &m.n3, &m.n4}) n->set_Equation_Nr(counter);
    ASSERT_EQ(counter, 12);
    GlobalVectorC F(12);
    dead.calc_And_Ass_Your_Load(F);
    // Element vectors: value -2 in z at each node, marker 10 in the last entry
    // (z of the third node: node 3 in both). Nodes 2 and 3 belong to both.
    const double expected_z[4] = {-2.0, -2.0 - 2.0, 10.0 + 10.0, -2.0};
    Node* nodes[4] = {&m.n1, &m.n2, &m.n3, &m.n4};
    for (int i = 0; i < 4; ++i) {
        std::vector<int> eq;
        std::vector<double> w;
        nodes[i]->get_Eqn_Nr_And_Weight(DISP_Z, eq, w);
        ASSERT_EQ(eq.size(), 1u);
        EXPECT_DOUBLE_EQ(F.get_Value_At(eq[0] - 1), expected_z[i]) << "node " << nodes[i]->get_ID();
        nodes[i]->get_Eqn_Nr_And_Weight(DISP_X, eq, w);
        EXPECT_EQ(F.get_Value_At(eq[0] - 1), 0.0);
    }

    // One deactivation removes both entries and keeps the other lists.
    dead.deactivate_Yourself();
    EXPECT_TRUE(m.e1.get_Loads_Dead().empty());
    EXPECT_TRUE(m.e2.get_Loads_Dead().empty());
    EXPECT_EQ(m.e2.get_Loads_Snow().size(), 1u);
}

TEST(ElementLoads, ZeroOrIncompleteDirectionIsRefused) {
    TwoTriangles m;
    OLVEX_EXPECT_FATAL(ElementLoadGeneralDead(7, nullptr, {&m.e1}, {0, 0, 0}, 1.0),
                       "Error in ElementLoadGeneralDead::ElementLoadGeneralDead:[^\n]*\n.*"
                       "The direction of element load 7 has length zero! Exit!");
    OLVEX_EXPECT_FATAL(ElementLoadGeneralPres(8, nullptr, {&m.e1}, {0, 0, 0}, 1.0), "element load 8 has length zero");
    OLVEX_EXPECT_FATAL(ElementLoadGeneralSnow(9, nullptr, {&m.e1}, {1, 0}, 1.0),
                       "Element load 9 needs a direction of 3 components, 2 given");
}

namespace {

ElementBasis::Vector temperatures(const Node& n) {
    ElementBasis::Vector t;
    EXPECT_TRUE(n.get_Node_Vector(NODAL_TEMPERATURE, t)) << "node " << n.get_ID();
    return t;
}

// Layer 0: node 101 at x = 0 (10, 100); layer 1: node 102 at x = 4 (30, 300).
// Part 1 holds element 1 with nodes 1 (x = 1), 2 (x = 2) and 3 (x = 4, on
// node 102). Element 2 of part 2 shares node 2; element 3 of part 2 touches
// no load node.
struct LayeredModel {
    Node l0{101, 0, 0, 0}, l1{102, 4, 0, 0};
    Node n1{1, 1, 0, 0}, n2{2, 2, 0, 0}, n3{3, 4, 0, 1e-12}, n4{4, 2, 5, 0}, n5{5, 9, 9, 9}, n6{6, 9, 8, 9};
    Part part1{1, "warm"}, part2{2, "other"};
    LoadedElement e1{1, &part1, {&n1, &n2, &n3}};
    LoadedElement e2{2, &part2, {&n2, &n4}};
    LoadedElement e3{3, &part2, {&n5, &n6}};
    // The temperatures given for the layer nodes.
    const ElementBasis::Vector t0 = vec({10, 100}), t1 = vec({30, 300});
    ~LayeredModel() {
        for (Node* n : {&n1, &n2, &n3, &n4, &n5, &n6}) n->delete_Dofs();
    }
};

}  // namespace

TEST(ElementLoads, TemperatureIsInterpolatedByInverseDistanceOverTheLayers) {
    LayeredModel m;
    ElementLoadGeneralTemperature load(5, {&m.part1}, nullptr);
    load.add_Node(&m.l0, 0, m.t0);
    load.add_Node(&m.l1, 1, m.t1);
    EXPECT_EQ(load.get_Layers().size(), 2u);
    EXPECT_FALSE(load.is_Initialised());
    // The given temperatures stay with the load until it is activated.
    ElementBasis::Vector none;
    EXPECT_FALSE(m.l0.get_Node_Vector(NODAL_TEMPERATURE, none));

    load.activate_Yourself(2.0);
    EXPECT_TRUE(load.is_Initialised());
    // Node 1: distances 1 and 3 -> (10/1 + 30/3) / (1 + 1/3) = 15.
    EXPECT_NEAR(temperatures(m.n1)(0), 15.0, 1e-12);
    EXPECT_NEAR(temperatures(m.n1)(1), 150.0, 1e-11);
    // Node 2: distances 2 and 2 -> the mean.
    EXPECT_NEAR(temperatures(m.n2)(0), 20.0, 1e-12);
    // Node 3 lies within 1e-9 of the node of the later layer: its values alone.
    EXPECT_EQ(temperatures(m.n3)(0), 30.0);
    EXPECT_EQ(temperatures(m.n3)(1), 300.0);
    // The layer nodes keep their own temperatures.
    EXPECT_EQ(temperatures(m.l0)(0), 10.0);
    EXPECT_EQ(temperatures(m.l1)(1), 300.0);
    // Load nodes: layer nodes first, then the part's nodes, each once.
    EXPECT_EQ(load.get_Load_Nodes(), (std::vector<Node*>{&m.l0, &m.l1, &m.n1, &m.n2, &m.n3}));
    // Elements around the load nodes, also of other parts; element 3 is not one.
    EXPECT_EQ(load.get_Elements(), (std::vector<ElementBasis*>{&m.e1, &m.e2}));
    EXPECT_EQ(m.e2.get_Loads_Temperature(), (std::vector<ElementLoadBasis*>{&load}));
    EXPECT_TRUE(m.e3.get_Loads_Temperature().empty());

    // The values an element asks for: a zeroed direction of unchanged size and
    // the activation factor.
    ElementBasis::Vector direction(4, 3.0);
    double value = 0.0;
    load.get_Load_Values(direction, value);
    ASSERT_EQ(direction.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(direction(i), 0.0);
    EXPECT_EQ(value, 2.0);

    // Deactivation takes the temperatures out of the nodes; a later
    // activation writes the load's own again, over whatever a node held.
    load.deactivate_Yourself();
    for (Node* n : {&m.l0, &m.n1, &m.n3}) EXPECT_FALSE(n->get_Node_Vector(NODAL_TEMPERATURE, none));
    m.n1.set_Node_Vector(NODAL_TEMPERATURE, vec({-1, -1}));
    load.activate_Yourself(1.0);
    EXPECT_NEAR(temperatures(m.n1)(0), 15.0, 1e-12);
    EXPECT_EQ(m.e1.get_Loads_Temperature().size(), 1u);
}

TEST(ElementLoads, CoincidingNodeOfTheFirstLayerDecidesAlone) {
    LayeredModel m;
    Node on_l0(7, 1e-10, 0, 0);
    Part part3(3, "probe");
    LoadedElement probe(4, &part3, {&on_l0, &m.n2});
    ElementLoadGeneralTemperature load(6, {&part3}, nullptr);
    load.add_Node(&m.l0, 0, m.t0);
    load.add_Node(&m.l1, 1, m.t1);
    load.activate_Yourself(1.0);
    EXPECT_EQ(temperatures(on_l0)(0), 10.0);
    EXPECT_EQ(temperatures(on_l0)(1), 100.0);
    on_l0.delete_Dofs();
}

TEST(ElementLoads, TemperatureWithoutAnyLayerValueIsRefused) {
    LayeredModel m;
    Node nowhere(103, std::nan(""), 0, 0);  // the only layer node, at no place
    ElementLoadGeneralTemperature load(7, {&m.part1}, nullptr);
    load.add_Node(&nowhere, 0, vec({5}));
    OLVEX_EXPECT_FATAL(load.activate_Yourself(1.0),
                       "Temperature load 7: no layer gives a temperature for node 103");
    Node short_vector(104, 8, 0, 0);
    ElementLoadGeneralTemperature mixed(8, {&m.part1}, nullptr);
    mixed.add_Node(&m.l0, 0, m.t0);
    mixed.add_Node(&short_vector, 1, vec({5}));
    OLVEX_EXPECT_FATAL(mixed.activate_Yourself(1.0), "must give the same number of layers");
}

// Each temperature load writes its own temperatures: the warning stands
// where two loads of one load case give a node two temperatures, once per
// case, and nowhere else (one load per case, or two that agree).
TEST(ElementLoads, TwoTemperaturesOfOneNodeInOneCaseWarn) {
    const std::vector<std::string> warning = {
        "     !!!!!!!!!!!!!! WARNING !!!!!!!!!!!!!!!!!", "     Multiple temperature loads were defined.",
        "     This might lead to wrong results.", "     !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!",
        "     LD-COM 3: LD-ELEM 11 and LD-ELEM 12 give node 2 two temperatures; the last temperature load of the "
        "case on the node holds."};
    TwoTriangles m;
    Part second(2, "second");
    LoadedElement e3(3, &second, {&m.n2, &m.n4});
    // Loads 11 (part 1, 100 everywhere) and 12 (part 2, -40): node 2 and 4
    // are shared, node 2 with two temperatures. Load 13 agrees with 11.
    ElementLoadGeneralTemperature warm(11, {&m.part}, nullptr), cold(12, {&second}, nullptr),
        same(13, {&second}, nullptr);
    warm.add_Node(&m.n1, 0, vec({100}));
    cold.add_Node(&m.n2, 0, vec({-40}));
    same.add_Node(&m.n2, 0, vec({100}));
    struct Case {
        int id;
        std::vector<ElementLoadBasis*> loads;
        bool warns;
    };
    const std::vector<Case> cases = {
        {1, {&warm}, false}, {2, {&cold}, false}, {4, {&warm, &same}, false}, {3, {&warm, &cold}, true}};
    for (const Case& c : cases) {
        CompCase load_case(c.id, c.loads, std::vector<double>(c.loads.size(), 1.0), {}, {}, {});
        olvex_test::LogCapture log;
        load_case.activate_Loads();
        load_case.deactivate_Loads();
        load_case.activate_Loads();
        EXPECT_EQ(log.messages("warning"), c.warns ? warning : std::vector<std::string>{}) << "LD-COM " << c.id;
        // Each case alone: its loads' temperatures, and a deactivated load's gone.
        if (c.loads.size() == 1) {
            const double expected = c.loads[0] == &warm ? 100.0 : -40.0;
            EXPECT_EQ(temperatures(m.n2)(0), expected) << "LD-COM " << c.id;
        }
        load_case.deactivate_Loads();
        ElementBasis::Vector none;
        EXPECT_FALSE(m.n2.get_Node_Vector(NODAL_TEMPERATURE, none)) << "LD-COM " << c.id;
    }
}

// Through the load case: activation with the case's factor, time from the
// case, assembly into the global vector.
TEST(ElementLoads, LoadCaseTimeScalesTheAssembledLoad) {
    TwoTriangles m;
    LinearCurve curve(0.25);  // 0.5 at t = 2
    ElementLoadGeneralDead dead(1, &curve, {&m.e1}, {0, 0, -2}, 5.0);
    ElementLoadGeneralPres pres(2, &curve, {&m.e1}, {0, 0, 1}, 5.0);
    CompCase load_case(1, {&dead, &pres}, {1.5, 1.5}, {}, {}, {});
    load_case.activate_Loads();
    EXPECT_EQ(m.e1.get_Loads_Dead().size(), 1u);
    EXPECT_EQ(m.e1.get_Loads_Pres().size(), 1u);
    load_case.set_Time(2.0);
    ElementLoadGeneralDirected::Vector3 direction;
    double value = 0.0;
    dead.get_Load_Values(direction, value);
    EXPECT_DOUBLE_EQ(value, 3.75);
    pres.get_Load_Values(direction, value);
    EXPECT_DOUBLE_EQ(value, 3.75);

    int counter = 0;
    for (Node* n : {&m.n1, &m.n2, &m.n3, &m.n4}) n->set_Equation_Nr(counter);
    GlobalVectorC F(counter);
    load_case.calc_And_Ass_Loads(&F);
    // Node 1 (first node of element 1): dead -3.75 and pressure +3.75 in z.
    std::vector<int> eq;
    std::vector<double> w;
    m.n1.get_Eqn_Nr_And_Weight(DISP_Z, eq, w);
    EXPECT_DOUBLE_EQ(F.get_Value_At(eq[0] - 1), -3.75 + 3.75);
    m.n3.get_Eqn_Nr_And_Weight(DISP_Z, eq, w);
    EXPECT_DOUBLE_EQ(F.get_Value_At(eq[0] - 1), 10.0 + 100.0);  // markers of both loads
    m.n1.get_Eqn_Nr_And_Weight(DISP_Y, eq, w);
    EXPECT_EQ(F.get_Value_At(eq[0] - 1), 0.0);

    load_case.deactivate_Loads();
    EXPECT_TRUE(m.e1.get_Loads_Dead().empty());
    EXPECT_TRUE(m.e1.get_Loads_Pres().empty());
}

// Layers of many nodes, with nodes that coincide and load nodes at equal
// distances from several layer nodes or far outside the layers: every load
// node gets what the rule gives when each layer is scanned node by node
// (nearest node, the first of the layer on ties).
TEST(ElementLoads, TemperatureOfManyLayerNodesFollowsTheScanOfEachLayer) {
    std::vector<std::unique_ptr<Node>> owned;
    auto make = [&owned](int id, double x, double y, double z) {
        owned.emplace_back(new Node(id, x, y, z));
        return owned.back().get();
    };
    // Layer 0: an integer grid in the plane z = 0, then nodes on top of three
    // grid nodes with other temperatures (the grid node, earlier, must win).
    std::vector<std::vector<Node*>> layers(2);
    int id = 1000;
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 10; ++k) layers[0].push_back(make(++id, i, k, 0));
    for (int g : {0, 57, 119}) {
        const Node* on = layers[0][static_cast<size_t>(g)];
        layers[0].push_back(make(++id, on->get_X(), on->get_Y(), on->get_Z()));
    }
    // Layer 1: scattered points in space (a fixed pseudo-random sequence).
    unsigned state = 12345u;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) % 1000u) / 100.0;  // 0 .. 9.99
    };
    for (int n = 0; n < 90; ++n) layers[1].push_back(make(++id, next(), next(), next() - 5.0));
    for (size_t j = 0; j < layers.size(); ++j)
        for (size_t n = 0; n < layers[j].size(); ++n)
            layers[j][n]->set_Node_Vector(NODAL_TEMPERATURE,
                                          vec({static_cast<double>(j * 1000 + n), static_cast<double>(n % 7)}));

    // Load nodes: grid cell centres (four grid nodes at the same distance),
    // grid nodes shifted off the plane (the node and its duplicate tie),
    // points far outside both layers, and points inside the scattered cloud.
    Part part(1, "heated");
    std::vector<Node*> probes;
    for (int i = 0; i < 11; i += 2)
        for (int k = 0; k < 9; k += 3) probes.push_back(make(++id, i + 0.5, k + 0.5, 0.0));
    probes.push_back(make(++id, 5, 7, 2.5));
    probes.push_back(make(++id, 11, 9, -0.25));
    probes.push_back(make(++id, 1000, -300, 40));
    probes.push_back(make(++id, -7e5, 2e5, 1e3));
    for (int n = 0; n < 20; ++n) probes.push_back(make(++id, next(), next(), next() - 5.0));
    std::vector<std::unique_ptr<LoadedElement>> elements;
    for (size_t p = 0; p + 1 < probes.size(); p += 2)
        elements.emplace_back(new LoadedElement(static_cast<int>(p) + 1, &part, {probes[p], probes[p + 1]}));

    // The expected values, by scanning each layer before anything changes.
    auto distance = [](const Node* a, const Node* b) {
        const double dx = a->get_X() - b->get_X(), dy = a->get_Y() - b->get_Y(), dz = a->get_Z() - b->get_Z();
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    std::vector<Node*> checked = probes;
    checked.push_back(layers[1][17]);
    checked.push_back(layers[0][57]);
    checked.push_back(layers[0][121]);  // on top of grid node 57
    std::vector<ElementBasis::Vector> expected;
    for (Node* node : checked) {
        ElementBasis::Vector R(2);
        R.clear();
        double S = 0.0;
        for (const std::vector<Node*>& layer : layers) {
            size_t nearest = 0;
            for (size_t n = 1; n < layer.size(); ++n)
                if (distance(node, layer[n]) < distance(node, layer[nearest])) nearest = n;
            const double d = distance(node, layer[nearest]);
            const ElementBasis::Vector T = temperatures(*layer[nearest]);
            if (d <= 1e-9) {
                R = T;
                S = 1.0;
                break;
            }
            R += T / d;
            S += 1.0 / d;
        }
        expected.push_back(R / S);
    }

    ElementLoadGeneralTemperature load(9, {&part}, nullptr);
    for (size_t j = 0; j < layers.size(); ++j)
        for (Node* node : layers[j]) load.add_Node(node, static_cast<int>(j), temperatures(*node));
    load.activate_Yourself(1.0);

    for (size_t c = 0; c < checked.size(); ++c) {
        const ElementBasis::Vector got = temperatures(*checked[c]);
        ASSERT_EQ(got.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(got(i), expected[c](i), 1e-9 * (1.0 + std::fabs(expected[c](i))))
                << "node " << checked[c]->get_ID() << " entry " << i;
    }
    // A grid node and the later node on top of it both take the grid node's values.
    EXPECT_EQ(temperatures(*layers[0][57])(0), 57.0);
    EXPECT_EQ(temperatures(*layers[0][121])(0), 57.0);
    for (auto& node : owned) node->delete_Dofs();
}
