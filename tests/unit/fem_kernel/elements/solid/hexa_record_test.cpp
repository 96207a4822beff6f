// "Hexa" element records: the instantiation follows the node count and the
// property's enhanced-strain count.

#include "control/Part.h"
#include "fem_kernel/elements/3d_solid_1/ElementSolidHexa1.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/node/Node.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "support/LogCapture.h"
#include "unit/input/ReaderFixture.h"

#include <gtest/gtest.h>

template <int N, int M>
bool is(ElementBasis* e) {
    return dynamic_cast<ElementSolidHexa1<N, M>*>(e) != nullptr;
}

class HexaRecordTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        reader_On("\n");  // the reader holds the registry for the actions
        registry->add_Part(new Part(3, "block"), true);
        const double r[20] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1};
        const double s[20] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0};
        const double t[20] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
        for (int a = 0; a < 20; ++a) registry->add_Node(new Node(a + 1, r[a], s[a], t[a]), true);
        InputOlvex::Material_Map[5] = new MatLinElastIsotropic(5, 1000.0, 0.3, 1.0, 0.0, 0.0);
    }
    // A solid property of the ID for the node count, linked to material 5.
    void property(int id, int nodes, int eas) {
        auto* p = new PropertySolidHexa1(id, "FULL", eas, nodes);
        registry->add_PropertySolidHexa1(p, true);
        if (!registry->get_PropertyBasis_Of_Id(id, false)) registry->add_PropertyBasis(p, true);
        InputOlvex::PropertyMaterial_Map[id] = 5;
    }
    ElementBasis* build(int element_id, int property_id, int nodes) {
        node_ids.clear();
        for (int a = 1; a <= nodes; ++a) node_ids.push_back(a);
        InputOlvex::build_Element(
            InputOlvex::ElementRecord{element_id, 3, property_id, 1, node_ids, eval_numbers, eval_values});
        return registry->get_Element_Of_Id(element_id, true);
    }
    std::vector<int> node_ids, eval_numbers;
    std::vector<double> eval_values;
};

TEST_F(HexaRecordTest, TheEnhancedStrainCountChoosesTheInstantiation) {
    property(1, 8, 0);
    property(2, 8, 15);
    property(3, 8, 9);
    property(4, 8, 24);
    property(5, 8, 30);
    property(6, 8, 12);  // corrected to 15 by the property
    property(7, 20, 0);
    EXPECT_TRUE((is<8, 1>(build(1, 1, 8))));
    EXPECT_TRUE((is<8, 15>(build(2, 2, 8))));
    EXPECT_TRUE((is<8, 9>(build(3, 3, 8))));
    EXPECT_TRUE((is<8, 24>(build(4, 4, 8))));
    EXPECT_TRUE((is<8, 30>(build(5, 5, 8))));
    EXPECT_TRUE((is<8, 15>(build(6, 6, 8))));
    ElementBasis* quadratic = build(7, 7, 20);
    EXPECT_TRUE((is<20, 1>(quadratic)));
    EXPECT_EQ(quadratic->get_Part(), registry->get_Part_Of_Id(3, true));
    // A property defined for 8 nodes does not serve a 20-node record.
    OLVEX_EXPECT_FATAL(build(8, 1, 20), "PropertySolidHexa1");
    // Nor does a 20-node property with enhanced strains.
    property(9, 20, 9);
    OLVEX_EXPECT_FATAL(build(9, 9, 20), "ERROR in 'InputOlvex_inl_SpiritFunctors_elements':\n.*EAS is only "
                                        "availible for hexahedrals with 8 nodes.");
}
