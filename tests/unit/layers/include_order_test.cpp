// The layers of src/ and the direction of their includes.
//
// Every folder of src/ belongs to one layer, and a file may include files of
// its own layer and of the layers below it, never of one above, except for the
// few ties listed below, each with its reason. The order, from the ground up:
//
//   ground        the log set-up, the text-file buffers, the restart file and
//                 the writer base (src/output/*.h|cpp) and the timing (src/Timing.*)
//   math          numerics, global matrices and vectors, solvers, NURBS
//   fem_kernel    nodes, DOFs, conditions, loads, elements, materials
//   interface     the coupling partitions and the contact interface
//   control       the registry, domains, parts, problems and analyses, and the
//                 result writers (src/output/<format>/), which a problem drives
//   design        the NURBS design model
//   optimization  the shape optimization
//   input         the readers
//   frame         the entry point and the main class (src/*.cpp|h)
//
// Ties inside one layer (a domain notifies its analyses, both in control) are
// not arrows between layers and need no entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLayerOrder = {"ground", "math",         "fem_kernel", "interface", "control",
                                              "design", "optimization", "input",      "frame"};

// An include of a layer above that the design sets on purpose: files whose
// path (relative to src/) starts with `from`, including files that start with `to`.
struct AllowedTie {
    const char* from;
    const char* to;
    const char* reason;
};

const AllowedTie kAllowedTies[] = {
    {"math/solver/", "control/Domain.h", "solvers number the equations from the DOFs of a domain's nodes"},
    {"math/solver/SolverBasis.cpp", "fem_kernel/",
     "the equation numbering walks the nodes, DOFs and elements of the domain"},
    {"math/global_mat_vec/GlobalSparseMatrixDryRun.cpp", "control/Domain.h",
     "a sparse pattern is collected in a dry run over a domain's elements"},
    {"math/global_mat_vec/GlobalSparseMatrixDryRun.cpp", "fem_kernel/elements/",
     "a sparse pattern is collected in a dry run over a domain's elements"},
    {"math/global_mat_vec/GlobalVectorBasis.cpp", "fem_kernel/node/",
     "global vectors gather and scatter the DOF results of nodes"},
    {"fem_kernel/", "control/Part.h",
     "elements and element loads belong to parts, which live with the model containers"},
    {"control/control/ControlProblemOpt.cpp", "optimization/OptProblemBasis.h",
     "a control problem may run an optimization problem as its controller"},
    {"output/rhino/", "design/", "the NURBS geometry writer reads the design model"},
};

std::string layer_Of(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return path.rfind("Timing.", 0) == 0 ? "ground" : "frame";
    const std::string top = path.substr(0, slash);
    if (top == "output") return path.find('/', slash + 1) == std::string::npos ? "ground" : "control";
    return top;
}

int rank_Of(const std::string& layer) {
    for (size_t i = 0; i < kLayerOrder.size(); ++i)
        if (kLayerOrder[i] == layer) return static_cast<int>(i);
    return -1;
}

bool starts_With(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct Include {
    std::string from;  // relative to src/
    std::string to;
    int line;
};

// Every quoted include of the sources under `root`, resolved against src/ or
// the including file's folder.
std::vector<Include> includes_Under(const fs::path& root) {
    static const std::regex include_line(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string from = fs::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch m;
            if (!std::regex_search(text, m, include_line)) continue;
            fs::path target = (entry.path().parent_path() / m[1].str()).lexically_normal();
            if (!fs::exists(target)) target = (root / m[1].str()).lexically_normal();
            if (!fs::exists(target)) continue;  // a system header found through the include path
            found.push_back({from, fs::relative(target, root).generic_string(), line});
        }
    }
    return found;
}

const AllowedTie* allowed_Tie(const Include& inc) {
    for (const AllowedTie& tie : kAllowedTies)
        if (starts_With(inc.from, tie.from) && starts_With(inc.to, tie.to)) return &tie;
    return nullptr;
}

const fs::path kSrc = fs::path(OLVEX_SOURCE_DIR) / "src";

TEST(IncludeOrder, EverySourceFolderHasALayer) {
    for (const auto& entry : fs::recursive_directory_iterator(kSrc)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = fs::relative(entry.path(), kSrc).generic_string();
        EXPECT_GE(rank_Of(layer_Of(path)), 0) << path << " lies in a folder of no layer; add it to the order";
    }
}

TEST(IncludeOrder, NoIncludeRunsUpwardButTheListedTies) {
    const std::vector<Include> includes = includes_Under(kSrc);
    ASSERT_GT(includes.size(), 1000u);  // the scan found the sources
    std::set<const AllowedTie*> used;
    for (const Include& inc : includes) {
        const int from = rank_Of(layer_Of(inc.from));
        const int to = rank_Of(layer_Of(inc.to));
        if (to <= from) continue;
        const AllowedTie* tie = allowed_Tie(inc);
        if (tie) {
            used.insert(tie);
            continue;
        }
        ADD_FAILURE() << "src/" << inc.from << ":" << inc.line << " includes " << inc.to << ": layer "
                      << layer_Of(inc.from) << " may not use the layer above it, " << layer_Of(inc.to)
                      << ". Move the code to the layer it belongs to, or list the tie with its reason.";
    }
    // A tie that no include needs any more is stale: drop it, so that the
    // list says what the code really does.
    for (const AllowedTie& tie : kAllowedTies)
        EXPECT_TRUE(used.count(&tie)) << "no include needs the listed tie " << tie.from << " -> " << tie.to;
}

// The check itself: an include of a higher layer is found, one of a lower
// layer or of a listed tie is not.
TEST(IncludeOrder, LayersAndTiesAreReadFromThePath) {
    EXPECT_EQ(layer_Of("output/LogSinks.h"), "ground");
    EXPECT_EQ(layer_Of("Timing.cpp"), "ground");
    EXPECT_EQ(layer_Of("output/gid/OutputGid.cpp"), "control");
    EXPECT_EQ(layer_Of("Olvex.cpp"), "frame");
    EXPECT_EQ(layer_Of("math/solver/SolverSandiaLDL.cpp"), "math");
    EXPECT_LT(rank_Of("math"), rank_Of("fem_kernel"));
    EXPECT_TRUE(allowed_Tie({"math/solver/SolverSandiaLDL.cpp", "control/Domain.h", 1}));
    EXPECT_FALSE(allowed_Tie({"math/MathTools.cpp", "fem_kernel/node/Node.h", 1}));
    EXPECT_FALSE(allowed_Tie({"fem_kernel/elements/ElementBasis.cpp", "control/Domain.h", 1}));
}

}  // namespace
