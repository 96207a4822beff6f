// Material and property blocks: the objects built from them, and the
// grammar's block boundaries.

#include "unit/input/olvex/ModelInputFixture.h"

#include "fem_kernel/material/MaterialBasis.h"
#include "fem_kernel/property/PropertyMembrane1.h"
#include "fem_kernel/property/PropertyShell8.h"
#include "fem_kernel/property/PropertySolidHexa1.h"
#include "input/olvex/InputOlvex_Properties.h"
#include "input/olvex/ModelInputCommon.h"

TEST_F(ModelInputTest, MaterialsAreBuiltWithTheirDefaultsAndTheirOwnCurvePoints) {
    InputOlvex* r = read_Model(
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
        "  EMOD = 210.0 NUE = 0.3 DENS = 7.85\n"
        "EL-MAT 2\n"
        ": MULTI_LIN_ELAST_ISOTROPIC\n"
        "  NUE = 0.25  DENS = 1.0  XSI = 0.0\n"
        "  STRESS-STRAIN_CURVE\n"
        "  POINT 1 STRESS = 0.0  STRAIN = 0.0\n"
        "  POINT 2 STRESS = 2.1  STRAIN = 0.01\n"
        "EL-MAT 3 : MULTI_LIN_ELAST_ISOTROPIC\n"
        "  NUE = 0.25  DENS = 1.0\n"
        "  POINT 1 STRESS = 1.0  STRAIN = 0.5\n"
        "  POINT 2 STRESS = 4.0  STRAIN = 2.0\n"
        "EL-MAT 4 : NONLIN_HOOKE\n"
        "  EMOD = 1.0\n"
        "EL-MAT 5 : ST_VENANT_KIRCHHOFF_ISOTROPIC\n"
        "  EMOD = 1.0 NUE = 0.2 DENS = 3.0\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    MaterialBasis* iso = InputOlvex::Material_Map.at(1);
    EXPECT_EQ(registry->get_Material_Of_Id(1, false), iso);  // the isotropic kind is also registered
    EXPECT_DOUBLE_EQ(iso->get_Eng_Constant("E"), 210.0);
    EXPECT_DOUBLE_EQ(iso->get_Eng_Constant("Nu"), 0.3);
    EXPECT_DOUBLE_EQ(iso->get_Eng_Constant("Rho"), 7.85);
    EXPECT_DOUBLE_EQ(iso->get_Eng_Constant("Alpha_T"), 0.0);
    EXPECT_DOUBLE_EQ(iso->get_Eng_Constant("Xsi"), 1.0);

    // Initial modulus from the first two points: 2.1 / 0.01 = 210; the
    // second block: (4 - 1) / (2 - 0.5) = 2. XSI = 0 is accepted here.
    EXPECT_NEAR(InputOlvex::Material_Map.at(2)->get_Eng_Constant("E"), 210.0, 1e-9);
    EXPECT_DOUBLE_EQ(InputOlvex::Material_Map.at(2)->get_Eng_Constant("Xsi"), 0.0);
    EXPECT_NEAR(InputOlvex::Material_Map.at(3)->get_Eng_Constant("E"), 2.0, 1e-12);
    EXPECT_EQ(InputOlvex::Material_Map.count(4), 0u);  // NONLIN_HOOKE builds nothing
    EXPECT_EQ(registry->get_Material_Of_Id(2, false), nullptr);
    // The St. Venant-Kirchhoff block follows two multilinear blocks: their
    // headers do not count as its ID.
    EXPECT_EQ(InputOlvex::Material_Map.count(5), 1u);
}

TEST_F(ModelInputTest, FieldOfAnotherTypeEndsTheBlockAndIsReported) {
    InputOlvex* r = read_Model(
        "EL-MAT 1 : LIN_ELAST_ISOTROPIC\n"
        "  EMOD = 210.0 NUE = 0.3 DENS = 7.85\n"
        "  NUEKS = 0.3\n");
    EXPECT_EQ(InputOlvex::Material_Map.count(1), 1u);
    OLVEX_EXPECT_FATAL(r->check_For_Complete_Parse(), "successfully parsed:\n.*NUEKS = 0.3");
}

TEST_F(ModelInputTest, PropertiesAreRegisteredWithTheirMaterialAndDefaults) {
    InputOlvex* r = read_Model(
        "EL-PROP 1 : MEMBRANE1\n"
        "  THICKNESS = 0.001  MAT = EL-MAT 7\n"
        "  PRESTRESS SIG11 = 2.0 SIG22 = 3.0 SIG12 = 0.5\n"
        "  A_X = 1.0 A_Y = 0.0 A_Z = 0.0\n"
        "  B_X = 0.0 B_Y = 1.0 B_Z = 0.0\n"
        "  FIB1_Y = 0.5\n"
        "  LAGRANGE = UPDATED PATTERN = FALSE\n"
        "\n"
        "EL-PROP 2 : SHELL8\n"
        "  MAT = EL-MAT 3  INT_TYPE_SHELL8 = FULL\n"
        "  EAS = 0 , 1, 2, 0, 0  ANS = QT  FORCE = RST_ORTHO\n"
        "EL-PROP 3 : SOLIDHEXA1\n"
        "  INT_TYPE_HEXA = REDUCED\n"
        "  MAT = EL-MAT 1\n"
        "  EAS = 9\n");
    olvex_test::LogCapture log;
    r->check_For_Complete_Parse();
    EXPECT_TRUE(log.messages("error").empty());

    EXPECT_EQ(InputOlvex::PropertyMaterial_Map, (std::map<int, int>{{1, 7}, {2, 3}, {3, 1}}));

    PropertyMembrane1* m = InputOlvex::MembraneProperty_Map.at(1);
    EXPECT_EQ(registry->get_PropertyBasis_Of_Id(1, false), m);
    EXPECT_DOUBLE_EQ(m->get_Thickness(), 0.001);
    EXPECT_DOUBLE_EQ(m->get_Sig22(), 3.0);
    EXPECT_FALSE(m->get_Pattern());
    // Fibres default to A and B component by component; FIB1_Y was given.
    PropertyMembrane1::Matrix f = m->get_Fiber_Directions();
    EXPECT_DOUBLE_EQ(f(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(f(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(f(2, 0), 0.0);
    EXPECT_DOUBLE_EQ(f(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(f(1, 1), 1.0);

    PropertyShell8* s = InputOlvex::Shell8Property_Map.at(2);
    EXPECT_EQ(s->get_EAS(), (std::vector<int>{0, 1, 2, 0, 0}));
    EXPECT_EQ(s->get_Force(), "RST_ORTHO");  // the longer word is read whole
    EXPECT_DOUBLE_EQ(s->get_SDC(), 1.0);     // absent SDC
    EXPECT_FALSE(s->has_Thickness());

    // Three hexahedron properties under (ID, node count), all with EAS 9;
    // the 8-node one is the property the elements find.
    for (int nodes : {8, 20, 27}) {
        PropertySolidHexa1* h = registry->get_PropertySolidHexa1_Of_Id({3, nodes}, false);
        ASSERT_NE(h, nullptr) << nodes;
        EXPECT_EQ(h->get_EAS(), 9);
    }
    EXPECT_EQ(registry->get_PropertyBasis_Of_Id(3, false), registry->get_PropertySolidHexa1_Of_Id({3, 8}, false));
}

TEST_F(ModelInputTest, SolidIntegrationTypeOfAnotherKindIsRefused) {
    // The action on tables as a hexahedron block would leave them with only
    // the pentahedron's integration keyword.
    KeywordTables tables;
    auto& [ints, doubles, strings, int_lists, real_lists] = tables;
    ints["ID"] = {1, 4};
    ints["MAT"] = {1, 1};
    strings["Elementtype"] = {1, "SOLIDHEXA1"};
    strings["INT_TYPE_PENTA"] = {1, "FULL"};
    InputOlvex::set_Property3DSolid1 action{&tables};
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr), "Error in InputOlvex::set_Property3DSolid1:\n.*Variable "
                                                 "'INT_TYPE_PENTA' does not fit solid element type SOLIDHEXA1 of "
                                                 "property 4! Exit!");
    strings["INT_TYPE_PENTA"].count = 0;
    OLVEX_EXPECT_FATAL(action(nullptr, nullptr),
                       "Number of definitions for compulsory variable 'INT_TYPE'\n.*of solid element with ID 4 is "
                       "invalid");
}

TEST(BoundMessage, WritesTheValueWithTheDigitsThatReadItBack) {
    // A value just outside the bound must not show as the bound itself
    // ("%g" wrote 1.00000001e50 as "1e+50"); round values keep their short
    // form, and a value that needs more digits gets them (1/3: 16 threes;
    // 0.1 + 0.2 in doubles: 17 digits).
    EXPECT_EQ(model_input::read_Back_Text(1.00000001e50), "1.00000001e+50");
    EXPECT_EQ(model_input::read_Back_Text(1e300), "1e+300");
    EXPECT_EQ(model_input::read_Back_Text(-2e51), "-2e+51");
    EXPECT_EQ(model_input::read_Back_Text(0.1), "0.1");
    EXPECT_EQ(model_input::read_Back_Text(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(model_input::read_Back_Text(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(model_input::magnitude_Fault("EMOD of material 1", 9.9999999e-51, true),
              "EMOD of material 1 = 9.9999999e-51 is outside 1e-50 <= |value| <= 1e50: the element matrices would "
              "not stay finite!");
    EXPECT_EQ(model_input::magnitude_Fault("X coordinate of node 1", 1e50, false), "");
}
