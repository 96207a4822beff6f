// Symmetric compressed-sparse-column and skyline storages: patterns, bounded
// access, factorization and solves against independently computed values.

#include "math/global_mat_vec/GlobalSparseMatrixCscSym.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Positions = std::vector<std::pair<int, int>>;

// Positions are one-based with row <= column. The returned matrix is closed, has all values 0 and
// belongs to the caller, who must delete it.
GlobalSparseMatrixCscSym* make_Csc(const Positions& positions) {
    auto* m = new GlobalSparseMatrixCscSym();
    for (const auto& p : positions) m->add_Storage_Pos_To_Matrix(p.first, p.second);
    m->close_Pattern();
    return m;
}

// The skyline counterpart of make_Csc, with the same ownership. Registration has to come before
// close_Pattern, and values can be written after it.
GlobalSparseMatrixSkylineSym* make_Skyline(const Positions& positions) {
    auto* m = new GlobalSparseMatrixSkylineSym();
    for (const auto& p : positions) m->add_Storage_Pos_To_Matrix(p.first, p.second);
    m->close_Pattern();
    return m;
}

// One entry more than there are columns. The column starts are zero-based, so the last one equals
// the number of stored entries.
std::vector<int> ap_Of(const GlobalSparseMatrixCscSym& m) {
    return std::vector<int>(m.get_Ap(), m.get_Ap() + m.get_NCols() + 1);
}
std::vector<int> ai_Of(const GlobalSparseMatrixCscSym& m) {
    return std::vector<int>(m.get_Ai(), m.get_Ai() + m.get_Nnz());
}

// A symmetric positive definite banded test matrix (dense, full storage)
// with the given half bandwidth.
std::vector<std::vector<double>> banded_Spd(int n, int half_band, unsigned seed) {
    // The seed fixes the sequence of random numbers, so a failing case can be run again with the
    // same matrix.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n && j <= i + half_band; ++j) a[i][j] = a[j][i] = dist(gen);
    // Each diagonal entry exceeds the sum of the absolute values beside it in its row by at least
    // 1. This strict dominance makes the symmetric matrix positive definite, so the factorization
    // meets no zero pivot. The off-diagonal entries must be complete before this loop reads them.
    for (int i = 0; i < n; ++i) {
        double row = 0.0;
        for (int j = 0; j < n; ++j)
            if (j != i) row += std::fabs(a[i][j]);
        a[i][i] = row + 1.0 + std::fabs(dist(gen));
    }
    return a;
}

// Largest absolute entry of A x - b. It needs the full matrix, not one triangle, and x and b at
// least as long as a. Each row sum starts at -b[i], so an exact solution leaves 0.
double residual_Max(const std::vector<std::vector<double>>& a, const std::vector<double>& x,
                    const std::vector<double>& b) {
    double r = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double s = -b[i];
        for (std::size_t j = 0; j < a.size(); ++j) s += a[i][j] * x[j];
        r = std::max(r, std::fabs(s));
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- CSC

TEST(CscSymPattern, PositionsGiveZeroBasedColumnArrays) {
    auto* m = make_Csc({{1, 1}, {1, 2}, {2, 2}, {1, 3}, {3, 3}});
    // Column 1 holds one row, columns 2 and 3 two each: the starts are 0, 1, 3 and the end is 5.
    // The one-based rows 1 and 3 of column 3 appear as 0 and 2.
    EXPECT_EQ(ap_Of(*m), (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(ai_Of(*m), (std::vector<int>{0, 0, 1, 0, 2}));
    EXPECT_EQ(m->get_Nnz(), 5);
    EXPECT_EQ(m->get_NRows(), 3);
    EXPECT_EQ(m->get_NCols(), 3);
    EXPECT_FALSE(m->is_Factorizable());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(m->get_Ax()[k], 0.0);
    delete m;
}

TEST(CscSymPattern, RepeatsVanishAndRowsAreSorted) {
    auto* m = make_Csc({{5, 5}, {3, 5}, {3, 5}, {1, 5}});
    // Columns 1 to 4 are empty, so their starts and that of column 5 all stay 0. The four
    // registrations leave three rows, sorted although they came in falling order.
    EXPECT_EQ(ap_Of(*m), (std::vector<int>{0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(ai_Of(*m), (std::vector<int>{0, 2, 4}));
    delete m;
}

TEST(CscSymPattern, ColumnListGrowthIsReportedOnStandardOutput) {
    auto* m = new GlobalSparseMatrixCscSym();
    testing::internal::CaptureStdout();
    // Rows 1 and 2 alternate, so the column has two different positions but 201 registrations.
    // Repeats take up room in the list until the pattern is closed, and the 201st no longer fits
    // into 200.
    for (int k = 0; k < 201; ++k) m->add_Storage_Pos_To_Matrix(1 + k % 2, 2);  // repeats
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  ... size for column 2 enlarged from 200 to 250\n");
    m->close_Pattern();
    EXPECT_EQ(ai_Of(*m), (std::vector<int>{0, 1}));
    delete m;
}

TEST(CscSymPattern, ColumnCapacityGrowsByFactor) {
    auto* m = new GlobalSparseMatrixCscSym();
    EXPECT_EQ(m->get_Col_Capacity(), 200);
    // A single registration in a column past the capacity of 200 is enough to make it grow. The
    // 200 columns before it stay empty, so one entry is stored.
    m->add_Storage_Pos_To_Matrix(201, 201);
    EXPECT_EQ(m->get_Col_Capacity(), 251);
    m->close_Pattern();
    EXPECT_EQ(m->get_NCols(), 201);
    EXPECT_EQ(m->get_Nnz(), 1);
    delete m;
}

// Element blocks (an element's equations, kept as such) against the pairs
// they stand for, expanded here by hand: for I, for J, (e[I], e[J]) where
// e[J] >= e[I]. Both matrices must give the same pattern, lines, capacity
// and registration count, and an assembly in registration order must place
// every value through the scatter index (in step) with the bits of a
// searching copy.
TEST(CscSymPattern, ElementBlocksGiveThePatternAndScatterIndexOfTheirPairs) {
    struct Step {
        std::vector<int> block;  // equations of a block, or
        std::pair<int, int> pair;  // a single registration when block is empty
    };
    // The pair {0, 0} marks a step as a block. Equations start at 1, so no single registration has
    // row 0, and an empty block can still be told from a pair.
    auto block = [](std::vector<int> e) { return Step{std::move(e), {0, 0}}; };
    auto pair = [](int r, int c) { return Step{{}, {r, c}}; };
    // Both ends are included: run(1, 11) gives eleven equations.
    auto run = [](int from, int to) {
        std::vector<int> e;
        for (int k = from; k <= to; ++k) e.push_back(k);
        return e;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> ap, ai;  // by hand where short; empty: not checked
    };
    std::vector<Step> outgrowing;  // column 11 gets 11 rows a block: the 19th outgrows 200
    // After 18 blocks column 11 has received 18 * 11 = 198 rows, so the next block takes it to
    // 209.
    for (int k = 0; k < 20; ++k) outgrowing.push_back(block(run(1, 11)));
    const Case cases[] = {
        // Column 1: {1}; 2: {1,2}; 3: {1,2,3}; 4: {2,3,4}.
        {"two overlapping blocks, equations unsorted", {block({3, 1, 2}), block({2, 4, 3})},
         {0, 1, 3, 6, 9}, {0, 0, 1, 0, 1, 2, 1, 2, 3}},
        // Column 2: {2}; 5: {2,5} (the repeated equation registers twice).
        {"a block repeating an equation", {block({2, 5, 2})}, {0, 0, 1, 1, 1, 3}, {1, 1, 4}},
        {"pairs before, between and after blocks",
         {pair(1, 4), block({4, 2}), pair(2, 3), pair(3, 3), block({1, 3}), pair(4, 4)},
         {0, 1, 2, 5, 8}, {0, 1, 0, 1, 2, 0, 1, 3}},
        {"an empty block", {block({}), block({2, 1})}, {0, 1, 3}, {0, 0, 1}},
        {"a column outgrowing its list", outgrowing, {}, {}},
        {"columns beyond the capacity", {block({150, 260, 199}), block({700, 1, 260}), block({300, 2})}, {}, {}},
        {"offsets past one byte", {block(run(1, 300)), block({300, 299, 1}), pair(257, 300)}, {}, {}},
    };
    // Each case builds one matrix from blocks and one from single pairs, compares the patterns,
    // and then assembles values twice, one at a time and in batches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalSparseMatrixCscSym blocks, pairs;
        std::vector<std::pair<int, int>> order;  // the registrations, in order
        testing::internal::CaptureStdout();
        for (const Step& s : c.steps) {
            // An empty block has to go through add_Storage_Block as well. Testing for a non-empty
            // block alone would register it as the pair (0,0).
            if (!s.block.empty() || s.pair.first == 0) {
                blocks.add_Storage_Block(s.block.data(), static_cast<int>(s.block.size()));
            } else {
                blocks.add_Storage_Pos_To_Matrix(s.pair.first, s.pair.second);
            }
        }
        const std::string block_Lines = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        for (const Step& s : c.steps) {
            if (s.block.empty() && s.pair.first != 0) {
                pairs.add_Storage_Pos_To_Matrix(s.pair.first, s.pair.second);
                order.push_back(s.pair);
                continue;
            }
            // The order of these loops matters and not just the set of pairs, because the values
            // are later added in this order. The block {2, 5, 2} gives seven registrations, (2,2),
            // (2,5), (2,2), (5,5), (2,2), (2,5), (2,2), for three stored entries.
            for (int I : s.block)
                for (int J : s.block)
                    if (J >= I) {
                        pairs.add_Storage_Pos_To_Matrix(I, J);
                        order.push_back({I, J});
                    }
        }
        const std::string pair_Lines = testing::internal::GetCapturedStdout();
        // Both ways must report the same growth of column lists, in the same order and with the
        // same sizes.
        EXPECT_EQ(block_Lines, pair_Lines);
        EXPECT_EQ(blocks.get_Col_Capacity(), pairs.get_Col_Capacity());
        blocks.close_Pattern();
        pairs.close_Pattern();
        EXPECT_EQ(blocks.get_NRows(), pairs.get_NRows());
        // A failed comparison stops the test here, since the array copies below are sized by the
        // dimensions of the block matrix.
        ASSERT_EQ(blocks.get_NCols(), pairs.get_NCols());
        EXPECT_EQ(ap_Of(blocks), ap_Of(pairs));
        EXPECT_EQ(ai_Of(blocks), ai_Of(pairs));
        if (!c.ap.empty()) {
            EXPECT_EQ(ap_Of(blocks), c.ap);
            EXPECT_EQ(ai_Of(blocks), c.ai);
        }
        // The scatter index has one entry for each registration, repeats included, and not one for
        // each stored position.
        EXPECT_EQ(blocks.scatter_Size(), static_cast<long>(order.size()));

        const int n = blocks.get_NCols(), nnz = blocks.get_Nnz();
        int* ai = new int[static_cast<std::size_t>(nnz)];
        int* ap = new int[static_cast<std::size_t>(n) + 1];
        std::copy(blocks.get_Ai(), blocks.get_Ai() + nnz, ai);
        std::copy(blocks.get_Ap(), blocks.get_Ap() + n + 1, ap);
        // This matrix gets the finished pattern through its constructor and has seen no
        // registrations, so it has no order to follow. The parentheses after new double[...] set
        // its values to zero, the same start as the block matrix.
        GlobalSparseMatrixCscSym searched(n, n, nnz, ai, ap, new double[static_cast<std::size_t>(nnz)]());
        blocks.set_All_Values(0.0);
        for (std::size_t k = 0; k < order.size(); ++k) {
            // The values are mostly not exact in binary, so sums of repeated positions depend on
            // the order of adding. A changed order could show in the last bits.
            const double value = 0.1 * static_cast<double>(k + 1) - 1.0 / 3.0;
            blocks.add_Value_At(order[k].first, order[k].second, value);
            searched.add_Value_At(order[k].first, order[k].second, value);
        }
        // Every single addition was placed through the scatter index. If some had fallen back to a
        // search, the values could still be right and just this count would tell.
        EXPECT_EQ(blocks.scatter_Followed(), static_cast<long>(order.size()));
        // Comparing bytes is stricter than comparing numbers: it even tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(blocks.get_Ax(), searched.get_Ax(), sizeof(double) * static_cast<std::size_t>(nnz)), 0);
        // The same values handed over seven at a time.
        std::vector<int> rows, cols;
        std::vector<double> values;
        for (std::size_t k = 0; k < order.size(); ++k) {
            rows.push_back(order[k].first);
            cols.push_back(order[k].second);
            values.push_back(0.1 * static_cast<double>(k + 1) - 1.0 / 3.0);
        }
        // Zeroing also starts a new pass through the registrations: after the second assembly the
        // followed count is again order.size().
        blocks.set_All_Values(0.0);
        for (std::size_t k = 0; k < order.size(); k += 7) {
            // The last batch takes what is left. The first case has 6 + 6 = 12 registrations,
            // handed over as 7 and 5. Batches cut across block borders, so following the index
            // must not depend on where a block ends.
            const int count = static_cast<int>(std::min<std::size_t>(7, order.size() - k));
            blocks.add_Values_At(rows.data() + k, cols.data() + k, values.data() + k, count);
        }
        EXPECT_EQ(blocks.scatter_Followed(), static_cast<long>(order.size()));
        EXPECT_EQ(std::memcmp(blocks.get_Ax(), searched.get_Ax(), sizeof(double) * static_cast<std::size_t>(nnz)), 0);
    }
}

TEST(CscSymPatternDeathTest, BlockWithAnEquationBelowOneIsRefusedAsItsPairs) {
    // Expanding the block gives (2,2) and (2,3) for the first equation and then (0,2) for the
    // second. That is the first invalid pair, and the message must name it.
    const int eqs[] = {2, 0, 3};
    OLVEX_EXPECT_FATAL(
        {
            GlobalSparseMatrixCscSym m;
            m.add_Storage_Block(eqs, 3);
        },
        "invalid position \\(0,2\\)");
}

TEST(CscSymValues, AddFindsEveryPositionAndCopiesAreIndependent) {
    // A wide column so that the proportional first guess has to step.
    Positions pos;
    // The loop runs over rows 1, 4, ..., 40 and so already includes the diagonal; the line after
    // it registers (40,40) once more.
    for (int i = 1; i <= 40; i += 3) pos.push_back({i, 40});
    pos.push_back({40, 40});
    auto* m = make_Csc(pos);
    for (const auto& p : pos) m->add_Value_At(p.first, p.second, p.first * 0.5);
    m->add_Value_At(40, 40, 0.0);  // diagonal registered twice: one entry
    // Row r holds r * 0.5. The diagonal was in the list twice and so received 20 twice, which the
    // factor 2 for the zero-based row 39 accounts for.
    for (int k = 0; k < m->get_Nnz(); ++k)
        EXPECT_DOUBLE_EQ(m->get_Ax()[k], (m->get_Ai()[k] + 1) * 0.5 * (m->get_Ai()[k] == 39 ? 2 : 1));

    // Both kinds of copy carry the pattern in arrays of their own; the flag decides whether the
    // values come along or start at 0.
    auto* zero = static_cast<GlobalSparseMatrixCscSym*>(m->give_Copy(false));
    auto* same = static_cast<GlobalSparseMatrixCscSym*>(m->give_Copy(true));
    EXPECT_EQ(ap_Of(*zero), ap_Of(*m));
    EXPECT_EQ(ai_Of(*zero), ai_Of(*m));
    EXPECT_NE(zero->get_Ai(), m->get_Ai());
    for (int k = 0; k < m->get_Nnz(); ++k) {
        EXPECT_EQ(zero->get_Ax()[k], 0.0);
        EXPECT_EQ(same->get_Ax()[k], m->get_Ax()[k]);
    }
    // Changing the copy must leave the original alone. The value 2.5 would belong to row 5, which
    // is not in the pattern, so the check below cannot meet it by chance.
    same->set_All_Values(2.5);
    for (int k = 0; k < m->get_Nnz(); ++k) {
        EXPECT_EQ(same->get_Ax()[k], 2.5);
        EXPECT_NE(m->get_Ax()[k], 2.5);
    }
    delete zero;
    delete same;
    delete m;
}

TEST(CscSymValues, CopiesSharingThePatternKeepValuesOfTheirOwnAndOutliveTheOriginal) {
    // Two matrices of one structure (a stiffness and its mass, K and
    // K - s M) hold one pattern: the copy's values are its own, the pattern
    // arrays are the original's and stay valid whichever matrix goes first.
    Positions pos = {{1, 1}, {2, 2}, {3, 3}, {1, 3}, {2, 3}, {5, 5}, {4, 5}, {1, 5}};
    // The shared pattern must live as long as any matrix uses it, so both orders of deletion are
    // run.
    for (const bool original_First : {true, false}) {
        SCOPED_TRACE(original_First ? "original deleted first" : "copy deleted first");
        auto* K = make_Csc(pos);
        // The value 10 * row + column names its own position: (4,5) holds 45.
        for (const auto& p : pos) K->add_Value_At(p.first, p.second, 10.0 * p.first + p.second);
        // Taken while the original is alive, to compare with what the survivors read after a
        // deletion.
        const std::vector<int> ap = ap_Of(*K), ai = ai_Of(*K);
        auto* M = static_cast<GlobalSparseMatrixCscSym*>(K->give_Copy_Sharing_Pattern(false));
        auto* S = static_cast<GlobalSparseMatrixCscSym*>(K->give_Copy_Sharing_Pattern(true));
        EXPECT_TRUE(M->shares_Pattern_With(*K));
        // S and M were both copied from K and not from each other, yet they share one pattern:
        // sharing holds among all the copies.
        EXPECT_TRUE(S->shares_Pattern_With(*M));
        EXPECT_NE(M->get_Ax(), K->get_Ax());
        EXPECT_NE(S->get_Ax(), K->get_Ax());
        for (const auto& p : pos) M->add_Value_At(p.first, p.second, 1.0);
        // S started with the values of K and M holds ones, so each entry drops by 0.5.
        S->add(-0.5, M);
        // S = K - 0.5 M entry by entry; K and M keep theirs.
        for (const auto& p : pos) {
            const double k = 10.0 * p.first + p.second;
            EXPECT_EQ(S->stored_Value(p.first, p.second), k - 0.5) << p.first << "," << p.second;
            EXPECT_EQ(K->stored_Value(p.first, p.second), k) << p.first << "," << p.second;
            EXPECT_EQ(M->stored_Value(p.first, p.second), 1.0) << p.first << "," << p.second;
        }
        if (original_First) {
            delete K;
            // The pointer is cleared so that the checks below skip the deleted matrix and the
            // final delete does nothing for it.
            K = nullptr;
        } else {
            delete S;
            S = nullptr;
        }
        // The survivors still read the pattern.
        EXPECT_EQ(ap_Of(*M), ap);
        EXPECT_EQ(ai_Of(*M), ai);
        delete M;
        if (S != nullptr) {
            // Entry (4,5) held 45 in K and lost 0.5 by the addition. With K already deleted, the
            // lookup goes through the pattern that K once built.
            EXPECT_EQ(S->stored_Value(4, 5), 45.0 - 0.5);
        }
        if (K != nullptr) {
            EXPECT_EQ(ai_Of(*K), ai);
        }
        delete S;
        delete K;
    }
    // An open pattern has nothing to share: the copy is a plain one.
    auto* open = new GlobalSparseMatrixCscSym();
    open->add_Storage_Pos_To_Matrix(1, 1);
    auto* copy = static_cast<GlobalSparseMatrixCscSym*>(open->give_Copy_Sharing_Pattern(false));
    EXPECT_FALSE(copy->shares_Pattern_With(*open));
    delete copy;
    delete open;
}

TEST(CscSymValuesDeathTest, PositionOutsideThePatternIsFatal) {
    // Pattern {(1,1),(2,2),(3,3),(2,3)}; every probe below lies outside it.
    const Positions probes = {{1, 3}, {3, 2}, {0, 1}, {1, 9}, {4, 4}};
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.first << "," << p.second);
        OLVEX_EXPECT_FATAL(
            {
                auto* m = make_Csc({{1, 1}, {2, 2}, {3, 3}, {2, 3}});
                m->add_Value_At(p.first, p.second, 1.0);
            },
            "request for element which is not in sparse mtrx");
    }
    // The loop above checks the text alone; here the message must also name the requested
    // position, in one-based numbers.
    OLVEX_EXPECT_FATAL(
        {
            auto* m = make_Csc({{1, 1}, {2, 2}, {3, 3}, {2, 3}});
            m->add_Value_At(1, 3, 1.0);
        },
        "request for element which is not in sparse mtrx \\(1,3\\)");
}

TEST(CscSymStubsDeathTest, UnprovidedOperationsEndTheRun) {
    OLVEX_EXPECT_FATAL(make_Csc({{1, 1}})->set_Value_At(1, 1, 2.0), "function not defined yet.");
    // Scaling and adding are provided (the time integrators fold matrices);
    // adding a matrix of another storage is refused.
    OLVEX_EXPECT_FATAL(make_Csc({{1, 1}})->add(1.0, nullptr), "Addition not possible!");
    OLVEX_EXPECT_FATAL(make_Csc({{1, 1}})->factorize(), "GlobalSparseMatrixBasis::factorize");
    OLVEX_EXPECT_FATAL(make_Csc({{1, 1}})->give_Identity(), "GlobalSparseMatrixBasis::give_Identity");
    OLVEX_EXPECT_FATAL(make_Csc({{1, 1}})->get_Value_At(1, 1), "function not defined yet.");
}

TEST(CscSymStubs, DetLogsAndReturnsZero) {
    // Created before the call, since it must be listening when det() writes its two messages.
    olvex_test::LogCapture log;
    auto* m = make_Csc({{1, 1}});
    EXPECT_EQ(m->det(), 0.0);
    EXPECT_EQ(log.messages("error"),
              (std::vector<std::string>{"function not defined yet.",
                                        "Use another derived matrix class that has it already defined."}));
    delete m;
}

// ---------------------------------------------------------------- skyline

TEST(SkylinePattern, HeightsGiveDiagonalAddresses) {
    auto* m = make_Skyline({{1, 1}, {2, 2}, {1, 2}, {3, 3}, {2, 3}, {5, 3}});  // (5,3) ignored
    // The heights are 1, 2 and 2. Entry 0 is unused, the diagonals sit at 1, 2 and 4, and 6 closes
    // the last column, so height j is adr[j+1] - adr[j]. A column is stored from its diagonal
    // upwards: address 4 is (3,3) and address 5 is (2,3).
    EXPECT_EQ(std::vector<int>(m->get_Adr(), m->get_Adr() + 5), (std::vector<int>{0, 1, 2, 4, 6}));
    EXPECT_EQ(m->get_Nnz(), 5);
    EXPECT_EQ(m->get_NCols(), 3);
    // Setting redirects a lower position to its mirror, while adding ignores it. An assembly that
    // adds both (2,3) and (3,2) therefore counts the value once, whereas setting both leaves the
    // last value.
    m->set_Value_At(3, 2, 7.0);  // (2,3) through symmetry
    EXPECT_EQ(m->get_Mtrx()[5], 7.0);
    m->add_Value_At(3, 2, 1.0);  // lower triangle: nothing
    EXPECT_EQ(m->get_Mtrx()[5], 7.0);
    EXPECT_TRUE(m->is_Factorizable());
    delete m;
}

TEST(SkylinePattern, HeightCapacityGrowsByFactor) {
    auto* m = new GlobalSparseMatrixSkylineSym();
    // Column 5 reaches from row 3 down to its diagonal, which makes its height 3 although one
    // position was registered.
    m->add_Storage_Pos_To_Matrix(3, 5);
    m->add_Storage_Pos_To_Matrix(200, 200);
    EXPECT_EQ(m->get_Heights_Capacity(), 250);
    m->close_Pattern();
    EXPECT_EQ(m->get_Column_Height(5), 3);
    // Columns no element used keep a diagonal of their own.
    EXPECT_EQ(m->get_Column_Height(4), 1);
    // Of the 200 columns, 199 have height 1 and column 5 has height 3, giving 202 entries.
    EXPECT_EQ(m->get_Nnz(), 199 + 3);
    delete m;
}

TEST(SkylinePattern, IndexArrayConstructorTakesLowerTriangleByColumns) {
    // Full lower triangle of a 3 x 3 matrix, column by column.
    int rows[] = {0, 1, 2, 1, 2, 2};
    // Zero-based column starts: column 0 holds rows 0 to 2, column 1 rows 1 and 2, column 2 row 2.
    // Mirrored into the upper triangle the heights become 1, 2 and 3, which gives the diagonal
    // addresses 1, 2 and 4 and the end 7.
    int starts[] = {0, 3, 5, 6};
    GlobalSparseMatrixSkylineSym m(3, rows, starts, 6, 0.25);
    EXPECT_EQ(std::vector<int>(m.get_Adr(), m.get_Adr() + 5), (std::vector<int>{0, 1, 2, 4, 7}));
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(m.get_Mtrx()[k], 0.25);
    EXPECT_EQ(m.at(3, 1), 0.25);
}

TEST(SkylineFactorization, TwoByTwoFactorsAndSolves) {
    auto* m = make_Skyline({{1, 1}, {1, 2}, {2, 2}});
    m->add_Value_At(1, 1, 4.0);
    m->add_Value_At(1, 2, 2.0);
    m->add_Value_At(2, 2, 3.0);
    // The factors replace the values in place. The first pivot stays 4, the off-diagonal becomes 2
    // / 4 = 0.5 and the second pivot 3 - 0.5 * 2 = 2. The determinant is the product of the
    // pivots, 4 * 2 = 8.
    m->factorize();
    EXPECT_EQ(m->get_Is_Factorized(), 1);
    EXPECT_DOUBLE_EQ(m->get_Mtrx()[1], 4.0);
    EXPECT_DOUBLE_EQ(m->get_Mtrx()[2], 2.0);
    EXPECT_DOUBLE_EQ(m->get_Mtrx()[3], 0.5);
    EXPECT_DOUBLE_EQ(m->det(), 8.0);  // 4 * 3 - 2 * 2

    GlobalVectorC b(2), x(2);
    // The right-hand side is the row sums 4 + 2 and 2 + 3, so the solution is (1, 1).
    b.set_Value_At(0, 6.0);
    b.set_Value_At(1, 5.0);
    m->backSubstitutionWith(&b, &x);
    EXPECT_NEAR(x.get_Value_At(0), 1.0, 1e-14);
    EXPECT_NEAR(x.get_Value_At(1), 1.0, 1e-14);
    EXPECT_EQ(b.get_Value_At(0), 6.0);  // rhs unchanged

    // A second factorize keeps the factors.
    m->factorize();
    EXPECT_DOUBLE_EQ(m->get_Mtrx()[3], 0.5);
    auto* copy = static_cast<GlobalSparseMatrixSkylineSym*>(m->give_Copy(true));
    // The copy takes over the numbers but not the mark: its values are factors, yet it counts as
    // unfactorized. Calling factorize on such a copy would treat them as matrix entries.
    EXPECT_EQ(copy->get_Is_Factorized(), 0);
    EXPECT_DOUBLE_EQ(copy->get_Mtrx()[3], 0.5);
    delete copy;
    delete m;
}

TEST(SkylineFactorization, BandedSystemSolvesToSmallResidual) {
    const int n = 40, band = 4;
    const auto a = banded_Spd(n, band, 7u);
    auto* m = new GlobalSparseMatrixSkylineSym();
    // Registers the upper triangle of the band. The max keeps the first columns from reaching
    // above row 1.
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - band); i <= j; ++i) m->add_Storage_Pos_To_Matrix(i, j);
    m->close_Pattern();
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - band); i <= j; ++i) m->add_Value_At(i, j, a[i - 1][j - 1]);
    GlobalVectorC b(n), x(n);
    std::vector<double> bv(n), xv(n);
    // Stores each right-hand side value in b and in bv at once, so the residual is taken against
    // what was solved.
    for (int i = 0; i < n; ++i) b.set_Value_At(i, bv[i] = std::sin(1.0 + i));
    m->factorize();
    m->backSubstitutionWith(&b, &x);
    for (int i = 0; i < n; ++i) xv[i] = x.get_Value_At(i);
    // The residual uses the separate dense matrix a, because factorize has overwritten the values
    // in m.
    EXPECT_LT(residual_Max(a, xv, bv), 1e-12);
    delete m;
}

TEST(SkylineFactorization, EveryEditClearsTheFactorizedMark) {
    // Values of [[4,2],[2,3]]; each edit below, done on the factorized
    // matrix, must leave it unfactorized.
    struct Edit {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(GlobalSparseMatrixSkylineSym*);
    };
    const Edit edits[] = {
        {"set_All_Values", [](GlobalSparseMatrixSkylineSym* m) { m->set_All_Values(0.0); }},
        {"scale_With", [](GlobalSparseMatrixSkylineSym* m) { m->scale_With(2.0); }},
        {"add_Value_At", [](GlobalSparseMatrixSkylineSym* m) { m->add_Value_At(1, 1, 1.0); }},
        {"set_Value_At", [](GlobalSparseMatrixSkylineSym* m) { m->set_Value_At(1, 2, 1.0); }},
        {"add", [](GlobalSparseMatrixSkylineSym* m) { m->add(0.5, m); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Each edit gets a fresh matrix, so a mark cleared by one edit cannot hide a failure of
        // the next.
        auto* m = make_Skyline({{1, 1}, {1, 2}, {2, 2}});
        m->set_Value_At(1, 1, 4.0);
        m->set_Value_At(1, 2, 2.0);
        m->set_Value_At(2, 2, 3.0);
        m->factorize();
        // Without this check a matrix that was never marked as factorized would pass the final
        // one.
        ASSERT_EQ(m->get_Is_Factorized(), 1);
        e.apply(m);
        EXPECT_EQ(m->get_Is_Factorized(), 0);
        delete m;
    }
}

TEST(SkylineFactorization, RefillAfterFactorizeGivesFreshSolution) {
    auto* m = make_Skyline({{1, 1}, {1, 2}, {2, 2}});
    GlobalVectorC b(2), x(2);
    b.set_Value_At(0, 6.0);
    b.set_Value_At(1, 5.0);
    m->set_Value_At(1, 1, 4.0);
    m->set_Value_At(1, 2, 2.0);
    m->set_Value_At(2, 2, 3.0);
    m->factorize();
    // Clears both the old factors and the mark. Entry (1,2) is not written again, so its zero
    // comes from here; a left-over 0.5 would couple the two unknowns and change the solution from
    // 6 / 2 and 5 / 5.
    m->set_All_Values(0.0);
    m->set_Value_At(1, 1, 2.0);  // diag(2, 5): solution (3, 1)
    m->set_Value_At(2, 2, 5.0);
    m->factorize();
    m->backSubstitutionWith(&b, &x);
    EXPECT_DOUBLE_EQ(x.get_Value_At(0), 3.0);
    EXPECT_DOUBLE_EQ(x.get_Value_At(1), 1.0);
    delete m;
}

TEST(SkylineAdd, SamePatternAndTallerOther) {
    auto* a = make_Skyline({{1, 1}, {2, 2}, {1, 2}});
    auto* b = make_Skyline({{1, 1}, {2, 2}, {1, 2}});
    auto* tall = make_Skyline({{1, 1}, {2, 2}, {1, 2}, {1, 3}, {3, 3}});
    a->set_All_Values(1.0);
    b->set_All_Values(2.0);
    // Each entry becomes 1 + 0.5 * 2 = 2.
    a->add(0.5, b);
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(a->get_Mtrx()[k], 2.0);
    // Other is taller and has a third column: this matrix keeps its shape
    // and takes only the entries of its own skyline.
    tall->set_All_Values(10.0);
    // The taller matrix stores 1 + 2 + 3 = 6 entries. The three that both matrices have are added,
    // 2 + 10 = 12, and its third column is passed over without an error, unlike the CSR addition,
    // which refuses positions outside its pattern.
    a->add(1.0, tall);
    EXPECT_EQ(a->get_Nnz(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(a->get_Mtrx()[k], 12.0);
    delete a;
    delete b;
    delete tall;
}

TEST(SkylineDeathTest, AccessOutsideTheSkylineIsFatal) {
    // Column 3 starts at row 2, so (1,3) lies just above its top.
    OLVEX_EXPECT_FATAL(make_Skyline({{1, 1}, {2, 2}, {3, 3}, {2, 3}})->add_Value_At(1, 3, 1.0),
                       "Error in GlobalSparseMatrixSkylineSym::add_Value_At:(.|\n)*"
                       "request for element which is not in sparse mtrx \\(1,3\\)(.|\n)*"
                       "Access to entries not contained in actual skyline shape");
    // The request (3,1) is mirrored before it is checked, so the message names (1,3). Column 3
    // does not exist in this 2 x 2 matrix.
    OLVEX_EXPECT_FATAL(make_Skyline({{1, 1}, {2, 2}})->set_Value_At(3, 1, 1.0),
                       "set_Value_At:(.|\n)*sparse mtrx \\(1,3\\)");
    OLVEX_EXPECT_FATAL(make_Skyline({{1, 1}, {2, 2}})->at(0, 1), "at:(.|\n)*sparse mtrx \\(0,1\\)");
}

TEST(SkylineDeathTest, ZeroPivotIsAnError) {
    // [[1,1],[1,1]] is singular: the second pivot is 0.
    OLVEX_EXPECT_FATAL(
        {
            auto* m = make_Skyline({{1, 1}, {1, 2}, {2, 2}});
            m->set_All_Values(1.0);
            m->factorize();
        },
        "pivot 0 in column 2");
    // Entry (1,1) is not set and still holds the 0 from closing the pattern, so the very first
    // pivot fails.
    OLVEX_EXPECT_FATAL(
        {
            auto* m = make_Skyline({{1, 1}, {2, 2}});
            m->set_Value_At(2, 2, 1.0);
            m->factorize();
        },
        "pivot 0 in column 1");
    // NaN compares unequal to everything, 0 included, so a test for a zero pivot would let it
    // pass; it needs a test of its own.
    OLVEX_EXPECT_FATAL(
        {
            auto* m = make_Skyline({{1, 1}, {1, 2}, {2, 2}});
            m->set_All_Values(NAN);
            m->factorize();
        },
        "non-finite pivot");
}

TEST(SkylineDeathTest, WrongVectorTypeOrStorageIsRefused) {
    OLVEX_EXPECT_FATAL(
        {
            auto* a = make_Skyline({{1, 1}});
            a->add(1.0, make_Csc({{1, 1}}));
        },
        "It is not possible to add a matrix of different storage type.");
    // The matrix is filled and factorized first, so that the null right-hand side is the one thing
    // left to refuse.
    OLVEX_EXPECT_FATAL(
        {
            auto* a = make_Skyline({{1, 1}});
            a->set_All_Values(1.0);
            GlobalVectorC x(1);
            a->factorize();
            a->backSubstitutionWith(nullptr, &x);
        },
        "Unknown or not fitting vector type!");
}

TEST(SkylineProduct, VectorProductMatchesTheFullSymmetricMatrix) {
    const int n = 25, band = 3;
    const auto a = banded_Spd(n, band, 3u);
    // Only the upper band is stored, whereas the expected sums run over the full matrix a. The
    // product must therefore use each off-diagonal entry for its row and for its column.
    auto* m = new GlobalSparseMatrixSkylineSym();
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - band); i <= j; ++i) m->add_Storage_Pos_To_Matrix(i, j);
    m->close_Pattern();
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - band); i <= j; ++i) m->set_Value_At(i, j, a[i - 1][j - 1]);
    GlobalVectorC x(n), y(n);
    for (int i = 0; i < n; ++i) x.set_Value_At(i, 1.0 + 0.1 * i);
    y.set_All_Values(99.0);  // whatever y held before
    y.be_Product_Of(*m, x);
    for (int i = 0; i < n; ++i) {
        double expected = 0.0;
        for (int j = 0; j < n; ++j) expected += a[i][j] * (1.0 + 0.1 * j);
        EXPECT_NEAR(y.get_Value_At(i), expected, 1e-12) << i;
    }
    delete m;
}

TEST(SkylineProductDeathTest, SizesMustFit) {
    // The result vector fits the 2 x 2 matrix and the operand is one entry too long, so the
    // message must be the one about the operand.
    OLVEX_EXPECT_FATAL(
        {
            auto* m = make_Skyline({{1, 1}, {2, 2}});
            GlobalVectorC x(3);
            GlobalVectorC y(2);
            y.be_Product_Of(*m, x);
        },
        "matrix and vector size do not fit together");
}

// ---------------------------------------------------------------- held sums
// The sums of the held columns that the assembly keeps beside the values
// stand while the values are what was added, and every other change of the
// values drops them (a solver would otherwise read them against values
// they do not belong to: a matrix scaled or combined for a time step).
TEST(HeldSums, KeptThroughAssemblyAndDroppedByEveryOtherChange) {
    struct Case {
        const char* name;
        // The change takes the base class, so one table serves both storages.
        void (*change)(GlobalSparseMatrixBasis& m);
    };
    const Case cases[] = {
        {"set_All_Values", [](GlobalSparseMatrixBasis& m) { m.set_All_Values(0.0); }},
        {"scale_With", [](GlobalSparseMatrixBasis& m) { m.scale_With(2.0); }},
        {"add", [](GlobalSparseMatrixBasis& m) {
             // A copy of the matrix itself fits its type and shape, so the addition is accepted
             // for either storage.
             GlobalSparseMatrixBasis* other = m.give_Copy(true);
             m.add(1.0, other);
             delete other;
         }},
    };
    const Positions pos = {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}};
    for (int storage = 0; storage < 2; ++storage)
        for (const Case& c : cases) {
            const std::string name = std::string(storage == 0 ? "CSC " : "skyline ") + c.name;
            // The cast gives both branches a common pointer type, which the conditional operator
            // needs.
            GlobalSparseMatrixBasis* m =
                storage == 0 ? static_cast<GlobalSparseMatrixBasis*>(make_Csc(pos)) : make_Skyline(pos);
            m->add_Value_At(2, 2, 4.0);
            // The row is one-based and the second index zero-based: (2, 1) goes to slot 6 * (2 -
            // 1) + 1 = 7. The two calls accumulate to -2.
            m->add_Held_Sum(2, 1, -1.5);
            m->add_Held_Sum(2, 1, -0.5);
            // Slot 6 * 2 + 5 = 17 is the last one of three rows with six slots each.
            m->add_Held_Sum(3, 5, 0.25);
            m->add_Value_At(2, 3, -1.0);  // assembly goes on: the sums stand
            // The size must hold before the slots are read, since index 17 would otherwise lie
            // past the end.
            ASSERT_EQ(m->get_Held_Sums().size(), 18u) << name;
            EXPECT_EQ(m->get_Held_Sums()[6 * 1 + 1], -2.0) << name;
            EXPECT_EQ(m->get_Held_Sums()[6 * 2 + 5], 0.25) << name;
            EXPECT_EQ(m->get_Held_Sums()[0], 0.0) << name;
            c.change(*m);
            // Dropped means an empty list, not a list of zeros, so a reader can tell that no sums
            // belong to the current values.
            EXPECT_TRUE(m->get_Held_Sums().empty()) << name;
            delete m;
        }
}
