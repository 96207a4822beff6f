/*
 * Checks GlobalVectorC against small values worked out by hand: sums and norms, zero- and
 * one-based access, arithmetic, copies, and the refusal of unfitting partners. The helper vec
 * turns a list of numbers into a vector, so that cases can be written as literals. Addition,
 * scaling and setting work in place, so within a test the later expectations depend on the calls
 * before them. OtherVector is a second vector type of matching size, which separates the type
 * checks from the size checks.
 */
#include "math/global_mat_vec/GlobalVectorC.h"
#include "support/LogCapture.h"
#include "unit/fem_kernel/KernelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
// An empty list gives a vector of size 0, which the first case of NormsAndSums relies on.
std::unique_ptr<GlobalVectorC> vec(std::vector<double> values) {
    auto v = std::make_unique<GlobalVectorC>(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) v->set_Value_At(static_cast<int>(i), values[i]);
    return v;
}
}  // namespace

TEST(GlobalVector, NormsAndSums) {
    // The sum keeps the signs while both norms ignore them: {-3, 2} gives -3 + 2 = -1, sqrt(9 + 4)
    // and 3. For an empty vector all results are 0.
    struct Case {
        std::vector<double> v;
        double sum, norm2, norm_max;
    } cases[] = {
        {{}, 0.0, 0.0, 0.0},
        {{1, -1}, 0.0, std::sqrt(2.0), 1.0},
        {{-3, 2}, -1.0, std::sqrt(13.0), 3.0},
        {{3, 4, 0}, 7.0, 5.0, 4.0},
    };
    for (const Case& c : cases) {
        auto v = vec(c.v);
        EXPECT_EQ(v->comp_Sum(), c.sum);
        EXPECT_EQ(v->comp_Sum_Of_Values(), c.sum);
        EXPECT_DOUBLE_EQ(v->comp_Norm_2(), c.norm2);
        EXPECT_EQ(v->comp_Norm_Max(), c.norm_max);
    }
}

TEST(GlobalVector, NewVectorIsZeroAndIndexingAgrees) {
    GlobalVectorC v(3);
    EXPECT_EQ(v.get_Size(), 3);
    EXPECT_EQ(v.comp_Norm_Max(), 0.0);
    v.set_Value_At(0, 1.0);
    v.add_Value_At(0, 0.5);
    v.at(3) = 9.0;  // one-based: equation 3 is entry 2
    EXPECT_EQ(v.get_Value_At(0), 1.5);
    EXPECT_EQ(v.get_Value_At(2), 9.0);
    EXPECT_EQ(v.get(2), 9.0);
    const GlobalVectorC& cv = v;
    // The constant overload is one-based as well: at(1) reads the entry that get_Value_At(0)
    // returns.
    EXPECT_EQ(cv.at(1), 1.5);

    GlobalVectorC negative(-2);  // a miscounted size gives an empty vector
    EXPECT_EQ(negative.get_Size(), 0);
    negative.set_All_Values(1.0);
    EXPECT_EQ(negative.comp_Norm_2(), 0.0);
}

TEST(GlobalVector, DotProductAddScaleAndCopies) {
    auto a = vec({1, 2, 3});
    auto b = vec({4, -5, 6});
    EXPECT_EQ(a->dot_Product_With(b.get()), 1 * 4 - 2 * 5 + 3 * 6);
    // Gives a = (1 + 2 * 4, 2 - 2 * 5, 3 + 2 * 6) = (9, -8, 15). The scaling below then turns the
    // last entry into 15 * -0.5 = -7.5.
    a->add(2.0, b.get());
    EXPECT_EQ(a->get_Value_At(0), 9.0);
    EXPECT_EQ(a->get_Value_At(1), -8.0);
    a->scale_With(-0.5);
    EXPECT_EQ(a->get_Value_At(2), -7.5);
    a->set_All_Values(2.0);
    EXPECT_EQ(a->comp_Sum(), 6.0);

    std::unique_ptr<GlobalVectorBasis> copy(b->give_Copy(true));
    std::unique_ptr<GlobalVectorBasis> blank(b->give_Copy(false));
    b->set_Value_At(0, 100.0);  // the copy shares no storage
    EXPECT_EQ(copy->get_Value_At(0), 4.0);
    EXPECT_EQ(copy->get_Value_At(1), -5.0);
    EXPECT_EQ(blank->get_Size(), 3);
    EXPECT_EQ(blank->comp_Norm_Max(), 0.0);

    // Two empty vectors have equal sizes, so the product is accepted and its empty sum is 0.
    GlobalVectorC e1(0), e2(0);
    EXPECT_EQ(e1.dot_Product_With(&e2), 0.0);
}

// A vector type other than GlobalVectorC, for the type checks.
class OtherVector : public GlobalVectorBasis {
public:
    // Size 3 equals that of the vector it is passed to, so a refusal must come from the type. The
    // overrides are stubs that make the class instantiable.
    OtherVector() : GlobalVectorBasis(3) {}
    GlobalVectorBasis* give_Copy(bool) override { return nullptr; }
    void set_All_Values(double) override {}
    void set_Value_At(int, double) override {}
    void add_Value_At(int, double) override {}
    void scale_With(double) override {}
    void be_Product_Of(GlobalMatrixBasis&, GlobalVectorBasis&) override {}
    double dot_Product_With(GlobalVectorBasis*) override { return 0; }
    void add(double, GlobalVectorBasis*) override {}
    double comp_Sum() override { return 0; }
    double comp_Norm_2() override { return 0; }
    double comp_Norm_Max() override { return 0; }
    double comp_Sum_Of_Values() override { return 0; }
    double get_Value_At(int) override { return 0; }
};

TEST(GlobalVectorDeathTest, MismatchesEndTheRun) {
    GlobalVectorC a(3), b(4);
    OtherVector other;
    OLVEX_EXPECT_FATAL(a.dot_Product_With(&b), "The vectors for the dot product do not have the same size\\.");
    OLVEX_EXPECT_FATAL(a.dot_Product_With(&other), "The second vector for the dot product is not of the same type\\.");
    OLVEX_EXPECT_FATAL(a.add(1.0, &b), "The vectors for the addition do not have the same size\\.");
    OLVEX_EXPECT_FATAL(a.add(1.0, &other), "The second vector for the addition is not of the same type\\.");
    // OtherVector does not override at(), so the call reaches the base class, whose version ends
    // the run.
    OLVEX_EXPECT_FATAL(other.at(1), "Error in GlobalVectorBasis::at(.|\n)*Function is not defined yet");
    kernel_test::RecordingMatrix m;
    // Two lines as they stand, with no heading above them.
    OLVEX_EXPECT_FATAL_LINES(a.be_Product_Of(m, a),
                             (std::vector<std::string>{"GlobalVectorC::be_Product_Of, operation with myself detected.",
                                                       "This operation does not work. Exit!"}));
    // With two different vectors the call gets past the check for itself and reaches the matrix
    // type. The message is about that type even though the sizes 3 and 4 differ as well.
    OLVEX_EXPECT_FATAL(a.be_Product_Of(m, b), "Unknown matrix type!");
}
