// Every kind of block reference that the examples use, changed to an ID that
// no block has: the run either ends with 255 and a message line that names
// the field, its block and the file line, or (for the references that may
// come to nothing) ends with 0 and a warning that names the field and line.
// One run per field, block kind and block type, taken where it first stands
// in the examples in file order.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using olvex_test::RunResult;
using Lines = std::vector<std::string>;

// A reference as the examples write it: "<FIELD> = <BLOCK KIND> <id>".
const std::regex kReference(
    R"(\b([A-Z][A-Z0-9_]*(?:-[A-Z0-9_]+)*)[ \t]*=[ \t]*((?:PC|EL|LD|BC|ND|DE|OPT|CONTROL)-[A-Z_]+|PART|SURFACE)[ \t]+(\d+))");

struct Site {
    std::string folder;   // the example's folder
    std::string file;     // the file in it
    std::string text;     // the file's text with the ID replaced
    std::string field;
    std::string kind;     // the block kind the field names
    std::string block;    // the keyword of the block the field stands in
    int line = 0;
};

// The block that holds `offset`, as its keyword and type ("PC-ANALYSIS :
// DYNAMIC"): the last line before it that starts in the first column with a
// capital letter.
std::string enclosing_Block(const std::string& text, std::string::size_type offset) {
    std::string::size_type start = text.rfind('\n', offset);
    while (true) {
        const std::string::size_type line_start = start == std::string::npos ? 0 : start + 1;
        if (line_start < text.size() && text[line_start] >= 'A' && text[line_start] <= 'Z') {
            const std::string line = text.substr(line_start, text.find('\n', line_start) - line_start);
            std::smatch typed;
            if (std::regex_search(line, typed, std::regex(R"(^(\S+)[^:!]*:[ \t]*([A-Z0-9_]+))")))
                return typed[1].str() + " : " + typed[2].str();
            return line.substr(0, line.find_first_of(" \t"));
        }
        if (start == std::string::npos || start == 0) return "";
        start = text.rfind('\n', start - 1);
    }
}

// The first place of each field, block kind and enclosing block in the
// examples, in the order of their paths.
std::vector<Site> first_Sites() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(OLVEX_EXAMPLES))
        if (entry.is_regular_file() && entry.path().extension() == ".dat") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    std::vector<Site> sites;
    for (const fs::path& path : files) {
        const std::string text = olvex_test::read_file(path.string());
        for (std::sregex_iterator m(text.begin(), text.end(), kReference), end; m != end; ++m) {
            Site site;
            site.field = (*m)[1];
            site.kind = (*m)[2];
            site.block = enclosing_Block(text, static_cast<std::string::size_type>(m->position(0)));
            if (!seen.insert(site.field + "|" + site.kind + "|" + site.block).second) continue;
            site.folder = path.parent_path().string();
            site.file = path.filename().string();
            const auto id_at = static_cast<std::string::size_type>(m->position(3));
            site.text = text.substr(0, id_at) + "97" + text.substr(id_at + static_cast<std::size_t>(m->length(3)));
            site.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(id_at), '\n'));
            sites.push_back(site);
        }
    }
    return sites;
}

// A reference that a missing block leaves without effect: the run goes on.
bool may_Come_To_Nothing(const Site& s) {
    return (s.block.rfind("PC-CONTROLPROBLEM", 0) == 0 && (s.field == "ACTUATORS" || s.field == "SENSORS")) ||
           (s.block.rfind("EL-REGULARIZATION", 0) == 0 && s.field == "OUTPUT") || s.field == "NODE_DESVARS2PRINT";
}

// A message line (not the echo of unaccepted input) that names the field and
// a place "(<file> line <n>".
bool names_Field_And_Place(const Lines& lines, const Site& s) {
    const std::regex place(R"(\(\S+ line \d+)");
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return !l.empty() && l[0] != ' ' && l.find(s.field) != std::string::npos && std::regex_search(l, place);
    });
}

// One test per place, so that the runs go in parallel and each stays short.
class ReferenceSweep : public ::testing::TestWithParam<Site> {};

TEST_P(ReferenceSweep, ReferenceToAMissingBlockNamesItsFieldAndPlace) {
    const Site& s = GetParam();
    SCOPED_TRACE(s.file + " line " + std::to_string(s.line) + ": " + s.field + " = " + s.kind + " 97 in " + s.block);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(s.folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = olvex_test::read_file(entry.path().string());
    files[s.file] = s.text;
    RunResult r = olvex_test::run_olvex({s.file}, files);
    const Lines err = r.err_messages();
    if (may_Come_To_Nothing(s)) {
        EXPECT_EQ(r.exit_status, 0) << r.out_err;
        EXPECT_TRUE(std::any_of(err.begin(), err.end(),
                                [](const std::string& l) { return l.rfind("Warning in", 0) == 0; }))
            << r.out_err;
    } else {
        EXPECT_EQ(r.exit_status, 255) << r.out_err;
    }
    EXPECT_TRUE(names_Field_And_Place(err, s)) << r.out_err;
}

// "<file>_<line>_<field>" in the characters a test name may hold.
std::string site_Name(const ::testing::TestParamInfo<Site>& info) {
    std::string name = info.param.file.substr(0, info.param.file.rfind('.')) + "_" + std::to_string(info.param.line) +
                       "_" + info.param.field;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ReferenceSweep, ::testing::ValuesIn(first_Sites()), site_Name);

// The sweep finds the references of the examples (and so tests them).
TEST(ReferenceSweepSites, TheExamplesGiveEveryKindOfReference) { EXPECT_GT(first_Sites().size(), 60u); }

}  // namespace
