#ifndef OLVEX_TESTS_SUPPORT_GIDRESULTS_H
#define OLVEX_TESTS_SUPPORT_GIDRESULTS_H

// The one reader of GiD result files (out.post.res) for the tests: every
// "Result" block with its header and its rows, by node or by element and
// Gauss point.
//
//     const GidResults res = GidResults::parse(run.file("out.post.res"));
//     const auto u = res.last("Displacement").node(7);      // {ux, uy, uz}
//     const auto& s = res.last("Sig X").gauss_point(3, 0);  // first point of element 3

#include <array>
#include <map>
#include <string>
#include <vector>

namespace olvex_test {

// One block: `Result "<name>" "<analysis>" <step> <type> <location> ["<gauss points>"]`,
// then `Values`, its rows and `End Values`.
struct GidResult {
    std::string header;        // the header line as written
    std::string name;          // "Displacement"
    std::string analysis;      // "Load Case", "Time", "Opt Step", ...
    double step = 0.0;         // the step value of the header
    std::string type;          // "Scalar", "Vector", "Matrix"
    std::string location;      // "OnNodes" or "OnGaussPoints"
    std::string gauss_points;  // the name of the Gauss point set ("" on nodes)
    // On nodes: node -> the values of its row (after the ID).
    std::map<int, std::vector<double>> nodes;
    // On Gauss points: element -> one row of values per Gauss point (the
    // first row follows the element ID, the others stand alone).
    std::map<int, std::vector<std::vector<double>>> elements;
    // The rows in file order, without the IDs (every Gauss point row of every element).
    std::vector<std::vector<double>> rows;

    bool has_node(int id) const { return nodes.count(id) > 0; }
    // The first three values of a node's row (a vector result: {x, y, z});
    // a node without a row fails the running test and gives zeros.
    std::array<double, 3> node(int id) const;
    // All values of a node's row; a node without a row fails the running test.
    const std::vector<double>& values(int id) const;
    // The values of Gauss point `point` (from 0) of element `element`; a
    // missing one fails the running test.
    const std::vector<double>& gauss_point(int element, int point) const;
};

class GidResults {
public:
    // The blocks of a result file's text, in file order.
    static GidResults parse(const std::string& text);
    // The blocks of the file at `path` (none if it cannot be read).
    static GidResults read(const std::string& path);

    // The blocks point into this object: keep it in a variable while they
    // are used (calls on a temporary do not compile).
    const std::vector<GidResult>& all() const& { return blocks_; }
    const std::vector<GidResult>& all() && = delete;
    // Every block of that name, in file order.
    std::vector<const GidResult*> named(const std::string& name) const&;
    std::vector<const GidResult*> named(const std::string& name) && = delete;
    bool has(const std::string& name) const;
    // The first and the last block of that name; none fails the running test
    // and gives an empty block.
    const GidResult& first(const std::string& name) const&;
    const GidResult& first(const std::string& name) && = delete;
    const GidResult& last(const std::string& name) const&;
    const GidResult& last(const std::string& name) && = delete;
    // The natural coordinates of the Gauss points of a set ("GaussPoints
    // \"<set>\"" ... "End GaussPoints"), one row per point; none if the file
    // holds no such set.
    std::vector<std::vector<double>> natural_coordinates(const std::string& set) const;
    // Whether the file defines a Gauss point set of that name, and the
    // header line of its definition as written ("" if none).
    bool has_point_set(const std::string& set) const { return point_set_headers_.count(set) > 0; }
    std::string point_set_header(const std::string& set) const;
    // The designs an optimization wrote (OPT_DESIGN), by optimization step:
    // the node coordinates of each "Opt_Design" block.
    using Coordinates = std::map<int, std::array<double, 3>>;
    std::map<int, Coordinates> written_designs() const;

private:
    std::vector<GidResult> blocks_;
    std::map<std::string, std::vector<std::vector<double>>> point_sets_;
    std::map<std::string, std::string> point_set_headers_;
};

}  // namespace olvex_test

#endif
