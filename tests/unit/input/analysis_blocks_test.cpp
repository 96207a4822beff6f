// The PC-ANALYSIS blocks of linear statics, eigenvalue/buckling and reduced
// models: what the grammar accepts, seen through the parsed ranges and the
// first check of each block action.

#include "unit/input/ReaderFixture.h"
#include "support/LogCapture.h"

namespace {

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(ReaderTest, AnalysisBlocksTheGrammarAcceptsReachTheirActions) {
    // ":" on the line after the ID, fields in any order, a reference without
    // a blank, a COMPCASE list broken after a comma: the action finds SOLVER
    // and OUTPUT once and looks the output block up.
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 3\n  : STA_GEO_LIN OUTPUT = PC-OUT9 COMPCASE = LD-COM 1,\n 2\n"
                                 "  SOLVER = PC-SOLVER 1 DOMAIN = EL-DOMAIN 1\n")
                           ->read_Analyses(),
                       "Error in InputOlvex::set_analysis_sta_geo_lin:\n.*Output block with ID 9 does not exist! Exit!");
    // A field of another kind ends the block in front of it: SOLVER after
    // NUM_ROOT is not read, and the refusal names the stop, not SOLVER.
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 3 : STA_GEO_LIN OUTPUT = PC-OUT 1 NUM_ROOT = 2 SOLVER = PC-SOLVER 1\n")
                           ->read_Analyses(),
                       "Error in InputOlvex::set_analysis_sta_geo_lin:\n.*ended at 'NUM_ROOT = 2' on line 1, which is "
                       "no field of STA_GEO_LIN: the fields after it were not read\\.");
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 4 : STA_GEO_LIN SOLVER = PC-SOLVER 1 SOLVER = PC-SOLVER 2\n")
                           ->read_Analyses(),
                       "Compulsory variable 'SOLVER' has been defined 2 times");
    // Buckling needs its linear solver; the eigenvalue kind does not.
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 5 : LINEAR_BUCKLING EIGEN_SOLVER = PC-SOLVER 2\n")->read_Analyses(),
                       "Error in InputOlvex::set_analysis_eigenvalue:\n.*"
                       "Compulsory variable 'LINEAR_SOLVER' has been defined 0 times");
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 5 : EIGENFREQUENCY EIGEN_SOLVER = PC-SOLVER 2 NUM_ROOT = 3\n")
                           ->read_Analyses(),
                       "Compulsory variable 'OUTPUT' has been defined 0 times");
    // The reduced-model kinds test ANALYSIS, OUTPUT and REDUCTION_SCHEME first.
    OLVEX_EXPECT_FATAL(reader_On("PC-ANALYSIS 6 : REDUCED_MODEL_STAT ANALYSIS = PC-ANALYSIS 1\n")->read_Analyses(),
                       "Error in InputOlvex::set_reduced_model_analysis:\n.*"
                       "Compulsory variable 'OUTPUT' has been defined 0 times");
}

TEST_F(ReaderTest, AnalysisBlocksTheGrammarLeavesAlone) {
    InputOlvex* r = reader_On(
        "PC-ANALYSIS 1 : FORMFINDING SOLVER = PC-SOLVER 1\n"  // another section's kind
        "PC-ANALYSIS 2 : STA_GEO_LIN\n"                       // no field
        "PC-ANALYSIS 3 :\n  STA_GEO_LIN SOLVER = PC-SOLVER 1\n"  // type not on the line of ":"
        "PC-ANALYSIS 4 : sta_geo_lin SOLVER = PC-SOLVER 1\n"
        "PC-ANALYSIS 5 : STA_GEO_LIN SOLVER =\n  PC-SOLVER 1\n");  // value not on the line of "="
    olvex_test::LogCapture log;
    r->read_Analyses();
    EXPECT_TRUE(r->get_Parsed_Blocks().empty()) << texts_Of(r->get_Parsed_Blocks())[0];
    EXPECT_TRUE(log.messages("error").empty());
    delete r;
}
