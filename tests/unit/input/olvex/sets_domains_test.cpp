// Node and element sets, parts and domains, on elements with gaps in their
// IDs, created out of ID order.

#include "unit/input/olvex/ModelInputFixture.h"

#include "control/Domain.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertyBasis.h"
#include "input/MeshSet.h"

namespace {

// The numbers of a NEL line are element ID, part, property and the two nodes. Part 4 holds 7, 9
// and 4, part 1 holds 2 and 1, and part 5 stays empty. The tests below rely on these gaps and on
// the order; ID 3 in particular must stay unused, because an error case asks for it.
const char* kMesh =
    "EL-PROP 3 : TRUSS1\n"
    "  AREA = 1.0 SIG11 = 0.0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n"
    "EL-PROP 7 : TRUSS1\n"
    "  AREA = 1.0 SIG11 = 0.0 MAT = EL-MAT 1 LAGRANGE = TOTAL\n"
    "EL-PART 1 NAME = roof\n"
    "EL-PART 4 NAME = wall\n"
    "EL-PART 5 NAME = empty\n"
    "ND-COOR\n"
    "  NODE 1 X 0 Y 0 Z 0\n"
    "  NODE 2 X 1 Y 0 Z 0\n"
    "  NODE 3 X 1 Y 1 Z 0\n"
    "EL-TOP 1\n"
    "  NEL 7 4 7 1 2\n"
    "  NEL 2 1 3 2 3\n"
    "EL-TOP 2\n"
    "  NEL 9 4 7 1 3\n"
    "  NEL 4 4 7 2 3\n"
    "  NEL 1 1 7 1 2\n";

// Keeps the order of the input, so that the comparisons check the order as well as the members.
std::vector<int> ids_Of(const std::vector<ElementBasis*>& elements) {
    std::vector<int> ids;
    for (ElementBasis* e : elements) ids.push_back(e->get_ID());
    return ids;
}

}  // namespace

TEST_F(ModelInputTest, SetsTakeListedMembersAndPartsInAscendingElementId) {
    // The blank line inside EL-SET 3 does not end the block: its PART line still counts.
    InputOlvex* r = read_Model(std::string(kMesh) +
                               "ND-SET 4 NAME = support\n"
                               "  NODE 3 1\n"
                               "  NODE 2\n"
                               "ND-SET 5\n"
                               "EL-SET 3 NAME = mixed\n"
                               "  NEL 1 2\n"
                               "\n"
                               "  PART 4 5\n"
                               "EL-SET 6\n"
                               "  PART 1\n");
    // Opened after the reading, so the warning about the empty part 5 is not captured here.
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    MeshSet* nodes = InputOlvex::NodeSet_Map.at(4);
    EXPECT_EQ(nodes->get_Name(), "support");
    std::vector<int> node_ids;
    for (Node* n : nodes->get_Members<Node>()) node_ids.push_back(n->get_ID());
    // Nodes keep the order in which they are listed, over both NODE lines; they are not sorted as
    // the elements of a part are.
    EXPECT_EQ(node_ids, (std::vector<int>{3, 1, 2}));
    // A set without NAME is called "none".
    EXPECT_EQ(InputOlvex::NodeSet_Map.at(5)->get_Name(), "none");  // header only: an empty set
    EXPECT_EQ(InputOlvex::NodeSet_Map.at(5)->size(), 0u);

    // Listed elements first, then part 4's elements in ascending ID across
    // the gaps (4, 7, 9), although block order created them as 7, 9, 4.
    EXPECT_EQ(ids_Of(InputOlvex::ElementSet_Map.at(3)->get_Members<ElementBasis>()),
              (std::vector<int>{1, 2, 4, 7, 9}));
    // Block order created element 2 before element 1.
    EXPECT_EQ(ids_Of(InputOlvex::ElementSet_Map.at(6)->get_Members<ElementBasis>()), (std::vector<int>{1, 2}));
}

TEST_F(ModelInputTest, PartWithoutElementsIsWarned) {
    read_Model(std::string(kMesh));
    // Opened after the mesh is read, so that only the set reader can add to the log.
    olvex_test::LogCapture log;
    InputOlvex* r = reader_On("EL-SET 8\n  PART 5 1\n", "s.dat");
    // Only this section is read from the second text; parts and elements are those the first
    // reader left behind.
    r->read_Element_Sets();
    EXPECT_EQ(log.messages("warning"), (std::vector<std::string>{"InputOlvex::set_elements2set, check input data for ",
                                                                 "PART 5! There are no elements referencing this part!"}));
    // The empty part is no reason to stop: part 1 behind it in the list still adds its two
    // elements.
    EXPECT_EQ(InputOlvex::ElementSet_Map.at(8)->size(), 2u);
}

TEST_F(ModelInputTest, SetErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A bare NEL counts as no data, and two numbers after ND-SET are not a valid ID. Sets may not
    // share an ID within their kind, even when the second block is a header only.
    const Case cases[] = {
        {"EL-SET 5\n  NEL\n", "InputOlvex::set_elements2set, check input data for \n.*EL-SET 5! No input data found! Exit!"},
        {"EL-SET\n  NEL 1\n", "Error in InputOlvex::set_elements2set:\n.*EL-SET ID not valid! Exit!"},
        {"EL-SET 2 NAME = a NAME = b\n  NEL 1\n",
         "Error in InputOlvex::set_elements2set:\n.*Optional variable 'NAME' has been defined 2 times! Exit!"},
        {"EL-SET 2\n  NEL 1\nEL-SET 2\n  NEL 2\n", "EL-SET 2! Element set with the same ID already exists!\n.*Exit!"},
        {"EL-SET 2\n  NEL 3\n", "Element of ID 3 does not not exist!"},
        {"ND-SET 1\n  NODE 1\nND-SET 1\n", "ND-SET 1! Node set with the same ID already exists!\n.*Exit!"},
        {"ND-SET 1 2\n", "Error in InputOlvex::set_nodes2set:\n.*ND-SET ID not valid! Exit!"},
    };
    read_Model(kMesh);
    int n = 0;
    for (const Case& c : cases) {
        InputOlvex* r = reader_On(c.text, "e" + std::to_string(n++) + ".dat");
        // Node sets and element sets are both read for each row, so one loop serves the errors of
        // either section. A row without ND-SET blocks passes through the first call to the second.
        OLVEX_EXPECT_FATAL({
            r->read_Node_Sets();
            r->read_Element_Sets();
        }, c.error) << c.text;
    }
}

TEST_F(ModelInputTest, DomainTakesBlocksInListOrderAndSortedProperties) {
    // The list of blocks runs on over the line break after its comma. The second domain has its
    // ELEMENTS on the header line instead.
    InputOlvex* r = read_Model(std::string(kMesh) +
                               "EL-DOMAIN 1\n"
                               "  ELEMENTS = EL-TOP 2 ,\n"
                               "     1\n"
                               "\n"
                               "EL-DOMAIN 2 ELEMENTS = EL-TOP 1\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    Domain* d = InputOlvex::Domain_Map.at(1);
    // Block 2 is named first, so its elements 9, 4, 1 come before 7, 2 of block 1. Within a block
    // the order of the NEL lines is kept, not the order of the IDs.
    EXPECT_EQ(ids_Of(d->get_Elements()), (std::vector<int>{9, 4, 1, 7, 2}));
    std::vector<int> property_ids;
    for (PropertyBasis* p : d->get_Properties()) property_ids.push_back(p->get_ID());
    // Elements 9, 4, 1 and 7 use property 7 and element 2 uses property 3. Each property appears
    // once and in ascending ID, although 7 is met first.
    EXPECT_EQ(property_ids, (std::vector<int>{3, 7}));
    // Block 1 belongs to domain 1 as well: the ban on taking a block twice holds within one
    // domain, not between domains.
    EXPECT_EQ(ids_Of(InputOlvex::Domain_Map.at(2)->get_Elements()), (std::vector<int>{7, 2}));
}

TEST_F(ModelInputTest, PartAndDomainErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        // A domain must not take the same elements twice.
        {"EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1\n  ELEMENTS = EL-TOP 2\n",
         "Error in InputOlvex::set_Domain:\n.*Domain 1 has more than one ELEMENTS line! Exit!"},
        {"EL-DOMAIN 1\n  ELEMENTS = EL-TOP 1, 2,1\n",
         "Error in InputOlvex::set_Domain:\n.*Domain 1 lists EL-TOP block 1 more than once! Exit!"},
        // No element names block 8: the domain would leave it out silently.
        {"EL-DOMAIN 3 ELEMENTS = EL-TOP 2, 8\n",
         "Error in InputOlvex::set_Domain:\n.*EL-DOMAIN 3 names EL-TOP block 8, which holds no elements \\(.*e2.dat "
         "line 1\\)!\n.*Exit!"},
        // The blank in the first name fails that block after counting NAME.
        {"EL-PART 7 NAME = a b\nEL-PART 8 NAME = c\n",
         "Error in InputOlvex::set_Part:\n.*Compulsory variable 'NAME' has been defined 2 times"},
        {"EL-PART 1 NAME = again\n", "Error in GlobalObjectManager::add_Part:\n.*Part of ID 1 exists already!"},
    };
    read_Model(kMesh);
    // The counter names the input files e0.dat, e1.dat and so on. The row for the missing block 8
    // expects e2.dat in its message, so it has to stay the third row.
    int n = 0;
    for (const Case& c : cases) {
        InputOlvex* r = reader_On(c.text, "e" + std::to_string(n++) + ".dat");
        // The part rows fail in the first call and the domain rows in the second. Part 1 is
        // already registered by the mesh, which is what the last row runs into.
        OLVEX_EXPECT_FATAL({
            r->read_Parts();
            r->read_Domains();
        }, c.error) << c.text;
    }
}

TEST(MeshSetTest, SortUniqueAndMemberFlags) {
    Node a(2, 0, 0, 0), b(9, 0, 0, 0), c(5, 0, 0, 0);
    // Out of order and with c given twice, so that the call below has both to sort and to drop a
    // duplicate.
    MeshSet* set = MeshSet::make(1, std::vector<Node*>{&c, &a, &c}, "s", true);
    set->sort_Unique();
    EXPECT_EQ(set->size(), 2u);
    EXPECT_TRUE(set->is_Sorted());
    // Sorting a set that is already sorted must leave it as it is.
    set->sort_Unique();
    EXPECT_EQ(set->size(), 2u);
    EXPECT_TRUE(set->is_Member(&a));
    EXPECT_FALSE(set->is_Member(&b));
    Node a2(2, 1, 1, 1);  // another node with a member's ID
    // Membership goes by ID and not by address: a2 is no member itself but shares ID 2 with a.
    EXPECT_TRUE(set->is_Member(&a2));

    MeshSet* only_a = MeshSet::make(2, std::vector<Node*>{&a}, "t", true);
    // The result has one flag for each node asked about, in the order of the question. A node that
    // comes twice is flagged at its first place only, so the second a gives false.
    EXPECT_EQ(only_a->get_Member_Flags(std::vector<Node*>{&a, &b, &a}), (std::vector<bool>{true, false, false}));
    // The test owns the sets but the nodes live on the stack, so a set must not delete its
    // members.
    delete set;
    delete only_a;
}
