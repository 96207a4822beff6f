// Element records: the element grammar in reading mode and the checks of
// InputOlvex::set_Element that do not need element classes.

#include "unit/input/ReaderFixture.h"
#include "control/Part.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "support/LogCapture.h"

namespace {

// Follows element records from text to registered elements in two halves. The grammar tests
// replace the static record handler by a watcher that copies what it is handed into a shared list
// of these structs, then compare the list and let the reader report any text left unparsed. The
// action tests skip the text: they fill the registry and the static material maps by hand and call
// build_Element, make_Eval_Pts and register_Element directly. The handler and the maps outlive a
// test, so a test that swaps the handler puts build_Element back.
struct SeenRecord {
    int element_id, part_id, property_id, block_number;
    std::vector<int> node_ids;
    std::vector<std::vector<double>> eval_pts;  // the values of each point
};
// The handler is a plain function without an object of its own, so its results go to this shared
// list. A test empties it before a read whose records it counts.
std::vector<SeenRecord> seen;

// The number of points comes from eval_pt_numbers, and eval_Pt_Values cuts out the share of each.
// A record without evaluation points therefore leaves eval_pts empty, whatever the record before
// it carried.
void watch_Record(const InputOlvex::ElementRecord& r) {
    SeenRecord s{r.element_id, r.part_id, r.property_id, r.block_number, r.node_ids, {}};
    for (std::size_t i = 0; i < r.eval_pt_numbers.size(); ++i) s.eval_pts.push_back(InputOlvex::eval_Pt_Values(r, i));
    seen.push_back(s);
}

}  // namespace

// Reads two blocks with the same number and checks the records field by field. The leading three
// numbers of a record are element, part and property; the rest of the line holds the node IDs, and
// the block number comes from the EL-TOP line above.
TEST_F(ReaderTest, ElementGrammarHandsOverEachRecord) {
    InputOlvex* r = reader_On(
        "EL-TOP 4\n"
        "  NEL 1  2 3  10 11 12 13\n"
        "    EVAL_PT = 1  PRE_FOFI = 1.0 2.0 3.0\n"
        "    EVAL_PT = 2  PRE_FOFI = 4 5 6  \n"
        "  NEL2 2 3 20 21 22\n"              // "NEL" directly followed by the ID
        "  NEL 3 2 3 30 31 32   \n"          // no evaluation points after a record with some
        "\n"
        "EL-TOP 4\n"
        "  NEL 4 2 3\n");
    // With the watcher in place no part, property or node has to exist, since nothing is looked up
    // in the registry.
    InputOlvex::element_Record_Handler = &watch_Record;
    seen.clear();
    r->read_Elements(false);
    // Put back before the first assertion: ASSERT_EQ leaves the test function on failure, and the
    // watcher would then stay installed for the tests that follow.
    InputOlvex::element_Record_Handler = &InputOlvex::build_Element;
    // The capture has to start before the parse check, whose complaints about leftover text it is
    // meant to collect.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    // Ends the test if the count is wrong, because the lines below index four records.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].element_id, 1);
    EXPECT_EQ(seen[0].part_id, 2);
    EXPECT_EQ(seen[0].property_id, 3);
    EXPECT_EQ(seen[0].block_number, 4);
    EXPECT_EQ(seen[0].node_ids, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(seen[0].eval_pts, (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(seen[1].element_id, 2);
    EXPECT_EQ(seen[1].node_ids, (std::vector<int>{20, 21, 22}));
    EXPECT_TRUE(seen[1].eval_pts.empty());
    EXPECT_EQ(seen[2].node_ids, (std::vector<int>{30, 31, 32}));
    // Record 3 comes after record 1, which had two points; an empty list shows that values do not
    // carry over between records.
    EXPECT_TRUE(seen[2].eval_pts.empty());
    EXPECT_EQ(seen[3].element_id, 4);
    EXPECT_EQ(seen[3].block_number, 4);
    // Three IDs are the minimum: "NEL 4 2 3" is handed over as element 4 of part 2 with property 3
    // and an empty node list.
    EXPECT_TRUE(seen[3].node_ids.empty());
}

// Shows where the grammar stops and that the text behind the stop is reported, not dropped.
// Records in front of the stop still reach the handler, so both the count and the report are
// checked.
TEST_F(ReaderTest, ElementRecordsAfterABlankLineOrABadLineAreReported) {
    InputOlvex* r = reader_On("EL-TOP 1\n  NEL 1 1 1 1 2\n\n  NEL 2 1 1 3 4\n");
    InputOlvex::element_Record_Handler = &watch_Record;
    seen.clear();
    r->read_Elements(false);
    // The blank line ends the block after element 1. The line of element 2 then stands under no
    // EL-TOP and is reported.
    EXPECT_EQ(seen.size(), 1u);
    OLVEX_EXPECT_FATAL(r->check_For_Complete_Parse(), "successfully parsed:\n.*NEL 2 1 1 3 4\n\n");

    // Node IDs continued on the next line: the pre-scan leaves that line out
    // of the block, so it is reported.
    InputOlvex* c = reader_On("EL-TOP 1\n  NEL 1 1 1 1 2\n   3 4\n", "c.dat");
    seen.clear();
    c->read_Elements(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].node_ids, (std::vector<int>{1, 2}));
    OLVEX_EXPECT_FATAL(c->check_For_Complete_Parse(), "successfully parsed:\n.*3 4\n\n");

    // Fewer than three IDs, or an evaluation point with two reals.
    InputOlvex* s = reader_On("EL-TOP 1\n  NEL 1 1\n  NEL 2 1 1 5\n", "s.dat");
    seen.clear();
    s->read_Elements(false);
    // "NEL 1 1" has two IDs and stops the block at once. The line below it is well formed, yet it
    // is not handed over either and appears in the same report.
    EXPECT_TRUE(seen.empty());
    OLVEX_EXPECT_FATAL(s->check_For_Complete_Parse(), "successfully parsed:\n.*NEL 1 1\n  NEL 2 1 1 5\n\n");
    InputOlvex* t = reader_On("EL-TOP 1\n  NEL 1 1 1 5\n    EVAL_PT = 1 PRE_FOFI = 1 2\n", "t.dat");
    seen.clear();
    t->read_Elements(false);
    // The element line is complete by itself, so its record is handed over; just the evaluation
    // point line, which has two reals instead of three, is left over.
    EXPECT_EQ(seen.size(), 1u);
    OLVEX_EXPECT_FATAL(t->check_For_Complete_Parse(), "successfully parsed:\n.*EVAL_PT = 1 PRE_FOFI = 1 2\n\n");
    // Later tests in the same process rely on the default handler, so it goes back at the end.
    InputOlvex::element_Record_Handler = &InputOlvex::build_Element;
}

// The stored values are one flat list, divided by the number of points in whole numbers. With six
// values and two points the share is 3: point 0 takes the values 1 to 3 and point 1 the values 4
// to 6.
TEST(ElementRecordValues, EvaluationPointsShareTheStoredValuesEvenly) {
    std::vector<int> nodes;
    std::vector<int> two_points{1, 2};
    std::vector<double> six{1, 2, 3, 4, 5, 6};
    std::vector<double> seven{1, 2, 3, 4, 5, 6, 7};
    std::vector<double> none;
    InputOlvex::ElementRecord a{1, 1, 1, 1, nodes, two_points, six};
    EXPECT_EQ(InputOlvex::eval_Pt_Values(a, 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(InputOlvex::eval_Pt_Values(a, 1), (std::vector<double>{4, 5, 6}));
    InputOlvex::ElementRecord b{1, 1, 1, 1, nodes, two_points, seven};  // k = 7 / 2 = 3
    // The remainder belongs to no point: of seven values the last one, 7, appears in neither
    // share.
    EXPECT_EQ(InputOlvex::eval_Pt_Values(b, 1), (std::vector<double>{4, 5, 6}));
    InputOlvex::ElementRecord c{1, 1, 1, 1, nodes, two_points, none};
    // Without values the share is 0, so a point gets an empty list even though its number is
    // present.
    EXPECT_TRUE(InputOlvex::eval_Pt_Values(c, 0).empty());
}

// Runs the default handler on an almost empty registry. The first read names the missing part;
// once part 3 exists, the same text gets as far as property 9, which shows the order of the
// lookups.
TEST_F(ReaderTest, ElementRecordNeedsItsPartAndProperty) {
    InputOlvex* r = reader_On("EL-TOP 1\n  NEL 1 3 9 1 2 3 4\n");
    OLVEX_EXPECT_FATAL(r->read_Elements(false),
                       "Error in GlobalObjectManager::get_Part_Of_Id:\n.*Part of ID 3 does not not exist!");
    registry->add_Part(new Part(3, "roof"), true);
    OLVEX_EXPECT_FATAL(r->read_Elements(false), "Error in GlobalObjectManager::get_PropertyBasis_Of_Id:\n"
                                                ".*PropertyBasis of ID 9 does not not exist!");
}

namespace {

// A property reduced to its kind name, so a test can steer build_Element by a string. It is none
// of the real property classes, which the Shell8 case below depends on.
class NamedProperty : public PropertyBasis {
public:
    NamedProperty(int id, std::string type) : PropertyBasis(id), type_(std::move(type)) {}
    std::string get_Prop_Type() override { return type_; }
private:
    std::string type_;
};

// Records the evaluation points it is asked for.
class WatchedMaterial : public MaterialBasis {
public:
    explicit WatchedMaterial(int id) : MaterialBasis(id) {}
    bool is_Nonlinear() override { return false; }
    // Copies the values out during the call and also notes how many keys came with them. Reading
    // stored[0] requires at least one key. The null result means that a test has no evaluation
    // points to release.
    EvalPtBasis* initialize_Eval_Pt(int work_pair, int mat_mode, int point, StoredVectors stored) override {
        std::vector<double> values(stored[0].begin(), stored[0].end());
        calls.push_back({work_pair, mat_mode, point, values, static_cast<int>(stored.size())});
        return nullptr;
    }
    struct Call {
        int work_pair, mat_mode, point;
        std::vector<double> values;
        int keys;
        // Lets whole lists of calls be compared in one expectation; a difference in any of the
        // five fields makes two calls unequal.
        bool operator==(const Call& o) const {
            return work_pair == o.work_pair && mat_mode == o.mat_mode && point == o.point && values == o.values &&
                   keys == o.keys;
        }
    };
    std::vector<Call> calls;
};

// Fills in the operations an element has to have with empty bodies and zero degrees of freedom. It
// serves to be registered and found again, not to calculate.
class PlainElement : public ElementBasis {
public:
    PlainElement(int id, Part* part, const std::vector<Node*>& nodes, MaterialBasis* material)
        : ElementBasis(id, part, nodes, material) {}
    void calc_Geo_Nln_Stiff_Mass(Matrix&, Matrix&, Vector&, int) override {}
    void calc_Geo_Lin_Stiff(Matrix&) override {}
    void calc_Geo_Lin_Stiff_Mass(Matrix&, Matrix&, int) override {}
    void calc_Geo_Nln_Stiff(Matrix&, Vector&) override {}
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Snow(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Dead(ElementLoadBasis*, Vector&) override {}
    void calc_Load_Temperature(ElementLoadBasis*, Vector&) override {}
    int get_Element_Type() override { return 3; }
    void get_Dof_Types(std::vector<int>& types) override { types.clear(); }
    int get_Nmb_Dofs_Per_Node() override { return 0; }
    int get_Nmb_Element_Dofs() override { return 0; }
};

}  // namespace

class ElementActionTest : public ReaderTest {
protected:
    // The base class goes first because it creates the registry filled here. Nodes 1 to 8 cover
    // the longest node list the tests use, the eight of the Penta case, and leave 44 free as an ID
    // that does not exist. Material 5 is assigned, which replaces an entry an earlier test may
    // have left in the static map.
    void SetUp() override {
        ReaderTest::SetUp();
        reader_On("\n");  // the reader holds the registry for the actions
        registry->add_Part(new Part(3, "roof"), true);
        for (int id = 1; id <= 8; ++id) registry->add_Node(new Node(id, id, 0.0, 0.0), true);
        material = new WatchedMaterial(5);
        InputOlvex::Material_Map[5] = material;
    }
    // A property of the given kind under ID 9, linked to material 5.
    void property_Of_Kind(const std::string& type, bool with_material = true) {
        // The property goes to the registry, but its material is found through a separate static
        // map, so a property can exist without naming one.
        registry->add_PropertyBasis(new NamedProperty(9, type), true);
        if (with_material) InputOlvex::PropertyMaterial_Map[9] = 5;
    }
    // Builds element 21 of part 3 with property 9 in block 1. The node list is kept in the fixture
    // so that it lives as long as the test, not just as long as the argument. Evaluation points
    // are taken as they stand, so a test sets them before calling this.
    InputOlvex::ElementRecord record(const std::vector<int>& nodes) {
        node_ids = nodes;
        return InputOlvex::ElementRecord{21, 3, 9, 1, node_ids, eval_numbers, eval_values};
    }
    WatchedMaterial* material = nullptr;
    std::vector<int> node_ids, eval_numbers;
    std::vector<double> eval_values;
};

// Part, property and nodes are all valid here, which leaves the missing material link as the one
// thing to complain about.
TEST_F(ElementActionTest, MissingMaterialEndsTheRun) {
    property_Of_Kind("Quad1", false);
    OLVEX_EXPECT_FATAL(InputOlvex::build_Element(record({1, 2, 3, 4})),
                       "Material for part 3 not valid\n.*Error in InputOlvex::set_Element:\n"
                       ".*Element 21: property 9 names no material! Exit!");
}

// The property carries the name "Shell8" but is no object of that kind. The second record keeps
// this mismatch and adds an unknown node; the message is then about the node, so nodes are
// resolved before the property is judged.
TEST_F(ElementActionTest, KindsWithoutElementClassesAreRefusedByName) {
    // A "Shell8" property that is no shell8 property of the reader.
    property_Of_Kind("Shell8");
    OLVEX_EXPECT_FATAL(InputOlvex::build_Element(record({1, 2, 3, 4})),
                       "Property for part 3 not valid\n.*Error in InputOlvex::set_Element:\n"
                       ".*Shell8 element 21: property 9 is no shell8 property! Exit!");
    // Every node must exist.
    OLVEX_EXPECT_FATAL(InputOlvex::build_Element(record({1, 2, 3, 44})),
                       "Error in GlobalObjectManager::get_Node_Of_Id:\n.*Node of ID 44 does not not exist!");
}

TEST_F(ElementActionTest, SolidNodeCountsAndUnknownKinds) {
    struct CountCase {
        const char* type;
        std::vector<int> nodes;
        const char* expected;
    };
    // The texts are regular expressions, hence the escaped parentheses. The run of blanks in the
    // Tetra text is part of the message and has to match.
    const CountCase cases[] = {
        {"Penta", {1, 2, 3, 4, 5, 6, 7, 8}, "Element 'PENTA' was defined by an invalid number of nodes \\(8 nodes\\)"},
        {"Hexa", {1, 2, 3, 4, 5, 6, 7}, "Element 'HEXA' was defined by an invalid number of nodes \\(7 nodes\\)"},
        {"Tetra", {1, 2, 3, 4, 5},
         "Element 'TETRA' was defined by an                 invalid number of nodes \\(5 nodes\\)"},
    };
    int id = 9;
    for (const CountCase& c : cases) {
        // Counting up before use gives the cases the IDs 10, 11 and 12 and keeps 9 free for
        // property_Of_Kind after the loop.
        registry->add_PropertyBasis(new NamedProperty(++id, c.type), true);
        InputOlvex::PropertyMaterial_Map[id] = 5;
        node_ids = c.nodes;
        // Written out because record() ties the element to property 9, while each case has its own
        // property.
        InputOlvex::ElementRecord r{21, 3, id, 1, node_ids, eval_numbers, eval_values};
        OLVEX_EXPECT_FATAL(InputOlvex::build_Element(r),
                           std::string("ERROR in 'InputOlvex_inl_SpiritFunctors_elements':\n.*") + c.expected);
    }
    property_Of_Kind("SHELL_NURBS_KL");
    OLVEX_EXPECT_FATAL(InputOlvex::build_Element(record({1, 2, 3, 4})),
                       "error by reading Element with ID 21\n.*Element of Name SHELL_NURBS_KL is not defined\n"
                       ".*error in function InputOlvex::set_Element!\n.*Execution stopped!");
}

TEST_F(ElementActionTest, EvaluationPointsComeFromTheMaterial) {
    eval_numbers = {1, 2};
    eval_values = {1, 2, 3, 4, 5, 6};
    std::vector<EvalPtBasis*> points = InputOlvex::make_Eval_Pts(material, record({1, 2, 3}));
    // The material returned null both times, and the list still has two entries: one per point,
    // whatever the material hands back.
    EXPECT_EQ(points.size(), 2u);
    // The material is given positions counted from 0, not the numbers 1 and 2 of the input,
    // together with the three values of that point under a single key.
    EXPECT_EQ(material->calls, (std::vector<WatchedMaterial::Call>{{0, 1, 0, {1, 2, 3}, 1}, {0, 1, 1, {4, 5, 6}, 1}}));
    eval_values.clear();
    material->calls.clear();
    // The point numbers 1 and 2 are still set. With no values stored, no points are made and the
    // material is not asked at all.
    EXPECT_TRUE(InputOlvex::make_Eval_Pts(material, record({1, 2, 3})).empty());
    EXPECT_TRUE(material->calls.empty());
}

TEST_F(ElementActionTest, RegisteredElementsKeepTheirBlockLists) {
    std::vector<Node*> nodes{registry->get_Node_Of_Id(1, true), registry->get_Node_Of_Id(2, true)};
    Part* part = registry->get_Part_Of_Id(3, true);
    PlainElement* a = new PlainElement(1, part, nodes, material);
    PlainElement* b = new PlainElement(2, part, nodes, material);
    PlainElement* c = new PlainElement(3, part, nodes, material);
    // The second argument is the block number; a and c share block 7, b is alone in block 8.
    InputOlvex::register_Element(a, 7);
    InputOlvex::register_Element(b, 8);
    InputOlvex::register_Element(c, 7);
    EXPECT_EQ(registry->get_Element_Of_Id(2, false), b);
    // The block list keeps the order of registration and leaves out b, which the registry still
    // finds by its ID.
    EXPECT_EQ(registry->get_Elements_Of_ElTop(7, true), (std::vector<ElementBasis*>{a, c}));
    PlainElement* again = new PlainElement(2, part, nodes, material);
    // The first element 2 is in block 8 and this one would go to block 7. It is refused all the
    // same: element IDs are unique across blocks.
    OLVEX_EXPECT_FATAL(InputOlvex::register_Element(again, 7),
                       "Error in GlobalObjectManager::add_Element:\n.*Element of ID 2 exists already!");
}
