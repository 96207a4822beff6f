// The two places where contact enters nonlinear statics: the refresh at the
// start of every increment, and the extra elements of the matrix pattern.

#include "unit/control/eigenvalue/EigenFixtures.h"

#include "control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.h"
#include "fem_kernel/bound_con/LoadCurveDiscrete.h"
#include "fem_kernel/elements/mechanicalContact/Contact.h"
#include "math/global_mat_vec/GlobalSparseMatrixSkylineSym.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Counts the refreshes; each appends `extra` to the list and reports it as
// its contact elements.
class CountingContact : public Contact {
public:
    explicit CountingContact(std::vector<ElementBasis*> extra_elements) : Contact(1), extra(extra_elements) {}
    void new_increment_started(std::vector<ElementBasis*>& elements, int step) override {
        steps_seen.push_back(step);
        ++refreshes;
        sizes_seen.push_back(elements.size());
        elements.insert(elements.end(), extra.begin(), extra.end());
    }
    std::vector<ElementBasis*> get_Global_ElemVec() override {
        ++pattern_requests;
        return extra;
    }
    std::vector<ElementBasis*> extra;
    int refreshes = 0, pattern_requests = 0;
    std::vector<size_t> sizes_seen;
    std::vector<int> steps_seen;
};

}  // namespace

TEST(StaGeoNonLinContact, EveryIncrementRefreshesFromTheDomainsOwnElements) {
    char buf[4096];
    const std::string old_dir = getcwd(buf, sizeof buf) ? buf : ".";
    ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
    eigen_test::StringModel model(6, 100.0);
    LoadCurveDiscrete curve(7, {0.0, 3.0}, {0.0, 1.0});
    CountingContact contact({});
    olvex_test::NullWriter writer;
    AnalysisStaGeoNonLin analysis(1, &writer, model.domain.get(), model.comp_case.get(), &model.linear_solver, "FORCE",
                                  3, 20, 1e-10, &curve, nullptr, 0, nullptr, 0, "", {}, {}, false, nullptr, 0, {},
                                  0.0, &contact);
    analysis.solve_Yourself();
    EXPECT_EQ(analysis.get_Step_Counter(), 3);
    // Once when the system is defined, then before steps 2 and 3; the list
    // handed over always starts as the domain's six trusses.
    EXPECT_EQ(contact.refreshes, 3);
    EXPECT_EQ(contact.sizes_seen, (std::vector<size_t>{6, 6, 6}));
    // Each refresh is told the load step it starts.
    EXPECT_EQ(contact.steps_seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contact.pattern_requests, 3);
    std::remove("sta_geo_nonlin_load_disp_curve.dat");
    ASSERT_EQ(chdir(old_dir.c_str()), 0);
}

TEST(StaGeoNonLinContact, ThePatternHoldsTheContactElements) {
    // The contact "element" joins the string's two ends: the pattern of the
    // domain alone lacks that coupling.
    eigen_test::StringModel model(6);
    model.comp_case->activate_BCDirichlet();
    for (auto& node : model.nodes) node->reset_Equation_Nr();
    model.linear_solver.count_Equations(model.domain.get());
    // A truss of the same model between interior nodes 2 and 6 (equations 1 and 5).
    ElementTruss1 bridge(99, &model.part, {model.nodes[1].get(), model.nodes[5].get()}, &model.material,
                         &model.property);
    CountingContact contact({&bridge});
    GlobalSparseMatrixSkylineSym plain(std::vector<Domain*>{model.domain.get()}, std::vector<Contact*>{});
    GlobalSparseMatrixSkylineSym with_contact(std::vector<Domain*>{model.domain.get()}, std::vector<Contact*>{&contact});
    EXPECT_EQ(plain.get_Column_Height(5), 2);
    EXPECT_EQ(with_contact.get_Column_Height(5), 5);
    EXPECT_EQ(contact.pattern_requests, 1);
}
