// The solver and problem blocks read in-process: a reader on a small text,
// its section operation, then what the registry holds.

#include "control/GlobalObjectManager.h"
#include "control/analysis/AnalysisBasis.h"
#include "control/mesh_regularization/MeshRegularBasis.h"
#include "input/olvex/InputOlvex.h"
#include "math/global_mat_vec/GlobalMatrixVectorCreator.h"
#include "math/solver/SolverEigenSubspaceIt.h"
#include "math/solver/SolverLinDirectSkyCrout.h"
#include "math/solver/SolverSandiaLDL.h"
#include "math/solver/mkl/SolverLinIterativeMklCG.h"
#include "output/LogSinks.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads solver and problem blocks from small texts and checks what they leave in the registry, or
// the message with which the run ends. A test writes its text through the fixture, calls
// read_Solvers or read_Problem_Block and then looks objects up by ID; the parsed ranges tell
// whether any of the text was left over. The problem block takes its masterjobs from static maps
// of the reader, which the tests fill by hand with stubs. Those maps outlive a test, while the
// registry and the folder are made anew for it.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        olvex_log::attach_Stderr_Sinks();
        registry = new GlobalObjectManager();
        dir = olvex_test::make_Scratch_Dir("olvex_endtoend_");
    }
    void TearDown() override {
        delete registry;
        olvex_test::release_Scratch_Dir(dir);
    }

    // All texts of a test go to the same file, so a new call replaces the text before it. The
    // stream is a temporary and closes at the end of its statement; the file is therefore complete
    // when the reader opens it.
    InputOlvex* reader_On(const std::string& text) {
        const std::string path = dir + "/m.dat";
        std::ofstream(path, std::ios::binary) << text;
        return new InputOlvex(registry, path);
    }
    // True when every character of the reader's text lies in a parsed block.
    static bool fully_Parsed(const InputOlvex& r) {
        // Marks one flag per character. A range runs from first up to but not including last and
        // points into the reader's buffer, so the distance from the buffer start is the index.
        // With ten characters and the ranges 0 to 4 and 6 to 10, the flags 4 and 5 stay false and
        // the result is false. Order and overlap of the ranges do not matter.
        std::vector<bool> covered(r.get_Buffer_Length(), false);
        for (const TextRange& range : r.get_Parsed_Blocks())
            for (const char* p = range.first; p < range.last; ++p) covered[p - r.get_Buffer()] = true;
        // Blank lines count like other text: a line break outside the parsed ranges is enough for
        // false.
        for (bool c : covered)
            if (!c) return false;
        return true;
    }

    GlobalObjectManager* registry = nullptr;
    std::string dir;
};

// An analysis that does nothing, to stand in the analysis map.
struct StubAnalysis : AnalysisBasis {
    // The ID is all the tests need: it is the number by which the registry tells masterjobs apart.
    explicit StubAnalysis(int id) : AnalysisBasis(id) {}
    void solve_Yourself() override {}
};

// A mesh regularization that does nothing.
struct StubRegularization : MeshRegularBasis {
    // Empty node lists and a null last argument will do, because the stub is looked up and
    // registered but never run.
    explicit StubRegularization(int id) : MeshRegularBasis(id, NodeList(), NodeList(), NodeList(), nullptr) {}
    void perform_Mesh_Regularization() override {}
};

}  // namespace

// Five blocks in mixed order and layout, then one look at each solver. The cast after a lookup
// checks the class that was built, and the assertion behind it ends the test before a null pointer
// is used.
TEST_F(BlockTest, SolverBlocksBuildTheirSolvers) {
    InputOlvex* r = reader_On(
        "PC-SOLVER 4 : EIGEN_SUBSPACE_IT MAX_NUM_ITER = 50\n"
        "   REL_TOLERANCE = 1e-10  SLOAN_2 = 3.0\n"
        "PC-SOLVER 1 : SANDIA_LDL\n"
        "\n"
        "PC-SOLVER 2 : CROUT_SKYLINE\n"
        "  BANDWITH = SLOAN SLOAN_1 = 2.0\n"
        "  SLOAN_2 = 1.0\n"
        "PC-SOLVER 3\n"
        "  : MKL_CG MAX_NUM_ITER = 500\n"
        "  REL_TOLERANCE = 1e-8\n"
        "PC-SOLVER 5 : MKL_CG MAX_NUM_ITER = 7 REL_TOLERANCE = 0.5 PRECOND = NONE BANDWITH = CUTHILL_MCKEE\n");
    r->read_Solvers();
    // Covers the blank line after the SANDIA_LDL block too, so blank lines between blocks belong
    // to the parsed text.
    EXPECT_TRUE(fully_Parsed(*r));

    auto* ldl = dynamic_cast<SolverSandiaLDL*>(registry->get_SolverLin_Of_Id(1, false));
    ASSERT_NE(ldl, nullptr);
    // The block names no field, so these three values are the defaults: no renumbering and the
    // weights 1.0 and 2.0. The CROUT_SKYLINE block below gives the weights the other way round,
    // which tells given values from defaults.
    EXPECT_EQ(ldl->get_Bandwith_Algorithm(), "NONE");
    EXPECT_EQ(ldl->get_Sloan_1(), 1.0);
    EXPECT_EQ(ldl->get_Sloan_2(), 2.0);

    auto* crout = dynamic_cast<SolverLinDirectSkyCrout*>(registry->get_SolverLin_Of_Id(2, false));
    ASSERT_NE(crout, nullptr);
    EXPECT_EQ(crout->get_Bandwith_Algorithm(), "SLOAN");
    EXPECT_EQ(crout->get_Sloan_1(), 2.0);  // the weights in the order given
    EXPECT_EQ(crout->get_Sloan_2(), 1.0);

    auto* cg = dynamic_cast<SolverLinIterativeMklCG*>(registry->get_SolverLin_Of_Id(3, false));
    ASSERT_NE(cg, nullptr);  // ":" on the line after the ID
    EXPECT_EQ(cg->get_Max_Num_Iter(), 500);
    EXPECT_EQ(cg->get_Rel_Tolerance(), 1e-8);
    EXPECT_EQ(cg->get_Precond(), "JACOBI");  // the default
    EXPECT_EQ(cg->get_Bandwith_Algorithm(), "NONE");

    auto* cg5 = dynamic_cast<SolverLinIterativeMklCG*>(registry->get_SolverLin_Of_Id(5, false));
    ASSERT_NE(cg5, nullptr);
    EXPECT_EQ(cg5->get_Precond(), "NONE");
    EXPECT_EQ(cg5->get_Bandwith_Algorithm(), "CUTHILL_MCKEE");

    auto* eigen = dynamic_cast<SolverEigenSubspaceIt*>(registry->get_SolverEigen_Of_Id(4, false));
    ASSERT_NE(eigen, nullptr);
    EXPECT_EQ(eigen->get_Max_Num_Iter(), 50);
    EXPECT_EQ(eigen->get_Rel_Tolerance(), 1e-10);
    // The block sets SLOAN_2 alone. The first weight keeps its default of 1.0 while the second
    // becomes 3.0, so the two are filled in independently.
    EXPECT_EQ(eigen->get_Sloan_1(), 1.0);
    EXPECT_EQ(eigen->get_Sloan_2(), 3.0);
    EXPECT_EQ(registry->get_SolverLin_Of_Id(4, false), nullptr);  // the two kinds are apart
    delete r;
}

TEST_F(BlockTest, SolverBlocksTheGrammarRefuses) {
    // Each text is refused as a whole: no solver, text left unparsed.
    const char* refused[] = {
        "PC-SOLVER 2 : MKL_CG\n",                      // MKL_CG needs a field
        "PC-SOLVER 6\n  : SANDIA_LDL\n",               // only the iterative and AMESOS/AZTECOO headers break
        "PC-SOLVER 7 :\n  SANDIA_LDL\n",               // the type on the line of ":"
        "PC-SOLVER 8 : sandia_ldl\n",                  // case matters
        "PC-SOLVER 9 : SANDIA_LDL BANDWITH = NONE\n",  // NONE is no value of BANDWITH
    };
    // One registry serves all five texts, so a solver built by mistake from an early text would
    // also show in the later rounds.
    for (const char* text : refused) {
        InputOlvex* r = reader_On(text);
        r->read_Solvers();
        // A refusal does not end the run: read_Solvers returns normally, and the leftover text is
        // the sign that something was not understood.
        EXPECT_FALSE(fully_Parsed(*r)) << text;
        // Stops at 8 because the last text does build solver 9: its header is complete, and just
        // the field behind it is left over.
        for (int id = 2; id <= 8; ++id) EXPECT_EQ(registry->get_Solver_Of_Id(id, false), nullptr) << text;
        delete r;
    }
    // The block before the refused field still stands.
    EXPECT_NE(registry->get_SolverLin_Of_Id(9, false), nullptr);
}

TEST_F(BlockTest, TrilinosSolversAreReadAndReportedButNotBuilt) {
    // The capture has to be in place before reading, since the messages are logged while the
    // blocks are processed.
    olvex_test::LogCapture log;
    InputOlvex* r = reader_On(
        "PC-SOLVER 1 : TRILINOS_AZTECOO PRECOND = NEUMANN MAX_NUM_ITER = 10\n"
        "PC-SOLVER 2 : TRILINOS_AMESOS TYPE = SUPER_LU_DIST\n"
        "PC-SOLVER 3 : SANDIA_LDL\n"
        "PC-SOLVER 4 : TRILINOS_ANASAZI SUB_SOLVER = PC-SOLVER3 OUTPUT = DETAILS\n"
        "PC-SOLVER 5 : TRILINOS_EIGEN_SUBSPACE_IT SUB_SOLVER = PC-SOLVER 3\n");
    r->read_Solvers();
    // The blocks are complete for the grammar, including "PC-SOLVER3" without a blank. That sets
    // them apart from refused blocks, which leave text behind.
    EXPECT_TRUE(fully_Parsed(*r));
    // Two lines per block: the general one and the one naming the solver. Four Trilinos blocks
    // give eight lines, and the SANDIA_LDL block between them adds none.
    EXPECT_EQ(log.messages("error"),
              (std::vector<std::string>{"Platform has no TRILINOS packages.",
                                        "AztecOO solver from Trilinos package cannot be used.",
                                        "Platform has no TRILINOS packages.",
                                        "Amesos solver from Trilinos package cannot be used.",
                                        "Platform has no TRILINOS packages.",
                                        "Anasazi solver from Trilinos package cannot be used.",
                                        "Platform has no TRILINOS packages.",
                                        "Subspace Eigenvalue solver from Trilinos package cannot be used."}));
    EXPECT_NE(registry->get_SolverLin_Of_Id(3, false), nullptr);
    // The solver of ID 3 is there although blocks 4 and 5 name it as their sub-solver; the IDs of
    // the four reported blocks stay empty.
    for (int id : {1, 2, 4, 5}) EXPECT_EQ(registry->get_Solver_Of_Id(id, false), nullptr) << id;
    delete r;
}

// These blocks pass the grammar and fail in the action that counts their fields. An MKL_CG block
// with one of its two compulsory fields therefore ends the run, whereas one with no field at all
// is merely left unparsed.
TEST_F(BlockTest, SolverCountFaultsEndTheRun) {
    OLVEX_EXPECT_FATAL(reader_On("PC-SOLVER 2 : MKL_CG MAX_NUM_ITER = 500\n")->read_Solvers(),
                       "Error in InputOlvex::set_solver_MKL_CG:\n.*Compulsory variable 'REL_TOLERANCE' has been "
                       "defined 0 times");
    // Giving the same value twice is still a fault: occurrences are counted, values are not
    // compared.
    OLVEX_EXPECT_FATAL(
        reader_On("PC-SOLVER 1 : SANDIA_LDL BANDWITH = CUTHILL_MCKEE\n  BANDWITH = CUTHILL_MCKEE\n")->read_Solvers(),
        "Error in InputOlvex::set_solver_SANDIA_LDL:\n.*Optional variable 'BANDWITH' has been defined 2 times");
    OLVEX_EXPECT_FATAL(
        reader_On("PC-SOLVER 1 : EIGEN_SUBSPACE_IT REL_TOLERANCE = 1e-8\n")->read_Solvers(),
        "Error in InputOlvex::set_solver_eigen_subspace_it:\n.*Compulsory variable 'MAX_NUM_ITER' has been defined "
        "0 times");
    // The linear solvers act first: the faulty eigen-solver block above the
    // faulty LDL block is not reached.
    OLVEX_EXPECT_FATAL(reader_On("PC-SOLVER 4 : EIGEN_SUBSPACE_IT REL_TOLERANCE = 1e-8\n"
                                 "PC-SOLVER 1 : SANDIA_LDL SLOAN_1 = 1.0 SLOAN_1 = 2.0\n")
                           ->read_Solvers(),
                       "Error in InputOlvex::set_solver_SANDIA_LDL:\n.*Optional variable 'SLOAN_1' has been defined 2 "
                       "times");
    // The two blocks build different classes, but linear solvers share one set of IDs, so the
    // second block is refused.
    OLVEX_EXPECT_FATAL(reader_On("PC-SOLVER 1 : SANDIA_LDL\nPC-SOLVER 1 : CROUT_SKYLINE\n")->read_Solvers(),
                       "SolverLin of ID 1 exists already");
}

TEST_F(BlockTest, MasterjobsAreRegisteredInListOrder) {
    // The problem block refers to analyses by ID, so the stubs have to be in the map before it is
    // read.
    for (int id : {1, 2, 3}) InputOlvex::Analysis_Map[id] = new StubAnalysis(id);
    // The list holds a reference without a blank and a line that begins with its comma; both have
    // to be read as part of the same list.
    InputOlvex* r = reader_On(
        "\n"
        "PC-PROBLEM\n"
        "  MASTERJOB = PC-ANALYSIS 2, PC-ANALYSIS1\n"
        "     ,PC-ANALYSIS 3\n"
        "  GLOBAL_MATH_SPACE = CSR\n"
        "\n");
    r->read_Problem_Block();
    EXPECT_TRUE(fully_Parsed(*r));
    std::vector<int> ids;
    for (ProblemBasis* job : registry->get_Masterjobs()) ids.push_back(job->get_ID());
    // The jobs stand as listed, 2, 1, 3, and are not sorted by ID.
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 3}));
    // The registry holds the very object from the map, not a copy of it.
    EXPECT_EQ(registry->get_Masterjobs()[0], InputOlvex::Analysis_Map[2]);
    EXPECT_EQ(GlobalMatrixVectorCreator::get_Default_Global_Math_Space_Type(), 0);
    delete r;

    InputOlvex* skyline = reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 5\n");
    // The reader already exists at this point. That is enough, because the map is searched when
    // read_Problem_Block runs.
    InputOlvex::Analysis_Map[5] = new StubAnalysis(5);
    skyline->read_Problem_Block();
    // Reading another problem block adds to the jobs already registered: three from the first
    // block and one from this.
    EXPECT_EQ(registry->get_Masterjobs().size(), 4u);
    delete skyline;
    // A mesh regularization is found in its own map.
    InputOlvex::MeshRegularization_Map[1] = new StubRegularization(1);
    InputOlvex* regularization = reader_On("PC-PROBLEM\n  MASTERJOB = EL-REGULARIZATION 1\n");
    regularization->read_Problem_Block();
    // Analysis 1 is in its map as well, so comparing pointers shows that the word in front of the
    // number decides which map is searched.
    EXPECT_EQ(registry->get_Masterjobs().back(), InputOlvex::MeshRegularization_Map[1]);
    delete regularization;
    InputOlvex* math = reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 6\n  GLOBAL_MATH_SPACE = SKYLINE\n");
    InputOlvex::Analysis_Map[6] = new StubAnalysis(6);
    math->read_Problem_Block();
    // Three jobs from the first block and one from each of the three blocks after it.
    EXPECT_EQ(registry->get_Masterjobs().size(), 6u);
    // CSR gave type 0 further up and SKYLINE gives 1. The setting is read from the class, not from
    // the registry or a reader.
    EXPECT_EQ(GlobalMatrixVectorCreator::get_Default_Global_Math_Space_Type(), 1);
    delete math;
}

// The cases cover a job that does not exist, fields given too rarely or too often, and lists that
// do not fit together. Analysis 1 is entered first so that the cases that name it fail for their
// own reason and not for a missing job.
TEST_F(BlockTest, ProblemBlockFaultsEndTheRun) {
    InputOlvex::Analysis_Map[1] = new StubAnalysis(1);
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 7\n")->read_Problem_Block(),
                       "Pointer of Masterjob not valid! Check input!");
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  GLOBAL_MATH_SPACE = SKYLINE\n")->read_Problem_Block(),
                       "Error in InputOlvex::set_Problem_Definition_Block:\n.*Parameter 'MASTERJOB' has been "
                       "defined 0 times! Exit!");
    // The two MASTERJOB fields are separated by another field and still counted together; a second
    // list is not appended to the first.
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n  GLOBAL_MATH_SPACE = SKYLINE\n"
                                 "  MASTERJOB = PC-ANALYSIS 1\n")
                           ->read_Problem_Block(),
                       "Parameter 'MASTERJOB' has been defined 2 times! Exit!");
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1\n  GLOBAL_MATH_SPACE = SKYLINE\n"
                                 "  GLOBAL_MATH_SPACE = CSR\n")
                           ->read_Problem_Block(),
                       "Optional variable 'GLOBAL_MATH_SPACE' has been defined 2 times");
    // A kind without its ID: the lists differ in length.
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS x\n")->read_Problem_Block(),
                       "Parameter 'MASTERJOB' lists 2 job kinds but 1 job IDs");
    // Here kinds and IDs match in number, two and two. The fault appears when the second entry is
    // registered, as masterjob IDs have to be unique.
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-ANALYSIS 1, PC-ANALYSIS 1\n")->read_Problem_Block(),
                       "Masterjob of ID 1 exists already");
    // No such control problem can exist in this version.
    OLVEX_EXPECT_FATAL(reader_On("PC-PROBLEM\n  MASTERJOB = PC-CONTROLPROBLEM 1\n")->read_Problem_Block(),
                       "Pointer of Masterjob not valid! Check input!");
}
