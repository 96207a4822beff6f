// The PC-MODEL_ORDER_REDUCTION grammar: what it accepts (seen through the
// parsed ranges and the first check of the block action) and what it leaves
// alone.

#include "unit/input/ReaderFixture.h"

#include "support/LogCapture.h"

TEST_F(ReaderTest, ModelOrderReductionBlocksReachTheirAction) {
    // ":" on a later line, fields in any order: the action finds EIGEN_SOLVER
    // once and looks the output block up.
    OLVEX_EXPECT_FATAL(reader_On("PC-MODEL_ORDER_REDUCTION 2\n  : MODAL_TRUNCATION DOMAIN = EL-DOMAIN 1\n"
                                 "  OUTPUT = PC-OUT 9  NUM_REDUCED_DOF = 3  EIGEN_SOLVER = PC-SOLVER 2\n")
                           ->read_Model_Order_Reduction(),
                       "Error in InputOlvex::set_model_order_reduction:\n.*"
                       "Output block with ID 9 does not exist! Exit!");
    // A repeated field is counted; the first check is EIGEN_SOLVER's count.
    OLVEX_EXPECT_FATAL(reader_On("PC-MODEL_ORDER_REDUCTION 1 : BALANCED_TRUNCATION EIGEN_SOLVER = PC-SOLVER 2\n"
                                 "  EIGEN_SOLVER = PC-SOLVER 3\n")
                           ->read_Model_Order_Reduction(),
                       "Compulsory variable 'EIGEN_SOLVER' has been defined 2 times");
    // A real where an integer is expected is refused naming the field, not
    // reported as the fields after it missing.
    OLVEX_EXPECT_FATAL(reader_On("PC-MODEL_ORDER_REDUCTION 1 : MODAL_TRUNCATION NUM_REDUCED_DOF = 3.5\n"
                                 "  EIGEN_SOLVER = PC-SOLVER 2\n")
                           ->read_Model_Order_Reduction(),
                       "Error in InputBasis::refuse_Integer_Text:\n.*Field 'NUM_REDUCED_DOF' \\(.*m.dat line 1\\) "
                       "takes an integer: '3.5' is a real number!");
}

TEST_F(ReaderTest, ModelOrderReductionBlocksTheGrammarLeavesAlone) {
    InputOlvex* r = reader_On(
        "PC-MODEL_ORDER_REDUCTION 1 :\n  MODAL_TRUNCATION EIGEN_SOLVER = PC-SOLVER 2\n"  // scheme not on the ":" line
        "PC-MODEL_ORDER_REDUCTION 2 : MODAL_TRUNCATION\n"                                 // no field
        "PC-MODEL_ORDER_REDUCTION 3 : KRYLOV EIGEN_SOLVER = PC-SOLVER 2\n"                // unknown scheme
        "PC-MODEL_ORDER_REDUCTION 4 : MODAL_TRUNCATION EIGEN_SOLVER =\n  PC-SOLVER 2\n"  // value on the next line
        "PC-ANALYSIS 5 : STA_GEO_LIN SOLVER = PC-SOLVER 1\n");                            // another section's block
    olvex_test::LogCapture log;
    r->read_Model_Order_Reduction();
    EXPECT_TRUE(r->get_Parsed_Blocks().empty()) << texts_Of(r->get_Parsed_Blocks())[0];
    EXPECT_TRUE(log.messages("error").empty());
    delete r;
}
