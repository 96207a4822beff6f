// The developer's map docs/architecture.md against the code it describes: the
// files and folders it names exist, its qualified names are found in src/, its
// layer table and ties are those of the include-order test, and its table of
// reading phases follows InputControl::load_Problem. A renamed file or a new
// tie that the map does not follow fails here.

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <glob.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(OLVEX_SOURCE_DIR);

std::string read_Text(const fs::path& path) { return olvex_test::read_file(path.string()); }

std::string the_Map() { return read_Text(kRoot / "docs" / "architecture.md"); }

// True when the pattern (braces and wildcards allowed) names something under
// the source root.
bool exists_Under_Root(const std::string& pattern) {
    glob_t found;
    const std::string full = (kRoot / pattern).string();
    const int status = glob(full.c_str(), GLOB_BRACE | GLOB_NOCHECK, nullptr, &found);
    bool any = false;
    for (size_t i = 0; status == 0 && i < found.gl_pathc; ++i) any = any || fs::exists(found.gl_pathv[i]);
    globfree(&found);
    return any;
}

// The paths a text names, from the top folders of the project: each runs up to
// the first character that no path holds; a placeholder ("<kind>") cuts it
// back to the folder in front of it.
std::vector<std::string> named_Paths(const std::string& text) {
    static const std::regex path("(^|[^A-Za-z0-9_./])((src|tests|docs|scripts|examples)/[A-Za-z0-9_./*{},-]*)(<?)");
    std::vector<std::string> paths;
    for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
        std::string p = (*it)[2];
        if ((*it)[4].length() > 0) p = p.substr(0, p.rfind('/') + 1);
        while (!p.empty() && (p.back() == '.' || p.back() == ',')) p.pop_back();
        paths.push_back(p);
    }
    return paths;
}

std::vector<std::string> missing_Paths(const std::string& text) {
    std::vector<std::string> missing;
    for (const std::string& p : named_Paths(text))
        if (!exists_Under_Root(p)) missing.push_back(p);
    return missing;
}

// The text of every source file under src/.
std::string all_Sources() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src"))
        if (entry.is_regular_file()) all += read_Text(entry.path()) + "\n";
    return all;
}

bool is_Word_Char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `word` occurs as a whole word in text[from, to).
bool has_Word(const std::string& text, const std::string& word, size_t from, size_t to) {
    for (size_t at = text.find(word, from); at != std::string::npos && at + word.size() <= to;
         at = text.find(word, at + 1)) {
        const bool left = at == 0 || !is_Word_Char(text[at - 1]);
        const bool right = at + word.size() >= text.size() || !is_Word_Char(text[at + word.size()]);
        if (left && right) return true;
    }
    return false;
}

// Whether the sources define owner::member out of the class, or declare the
// member in the body of a class, struct or namespace named owner.
bool has_Qualified_Name(const std::string& sources, const std::string& owner, const std::string& member) {
    if (sources.find(owner + "::" + member) != std::string::npos) return true;
    for (const char* kind : {"class ", "struct ", "namespace "}) {
        const std::string head = kind + owner;
        for (size_t at = sources.find(head); at != std::string::npos; at = sources.find(head, at + 1)) {
            const size_t after = at + head.size();
            if (after < sources.size() && is_Word_Char(sources[after])) continue;
            const size_t open = sources.find_first_of("{;", after);
            if (open == std::string::npos || sources[open] == ';') continue;  // a declaration only
            size_t close = open + 1;
            for (int depth = 1; close < sources.size() && depth > 0; ++close) {
                if (sources[close] == '{') ++depth;
                if (sources[close] == '}') --depth;
            }
            if (has_Word(sources, member, open, close)) return true;
        }
    }
    return false;
}

// The strings of the initializer that follows `name` in the source.
std::vector<std::string> string_List(const std::string& source, const std::string& name) {
    const size_t start = source.find(name);
    const size_t stop = source.find("};", start);
    EXPECT_NE(start, std::string::npos) << name;
    const std::string list = source.substr(start, stop - start);
    static const std::regex literal("\"([^\"]*)\"");
    std::vector<std::string> out;
    for (std::sregex_iterator it(list.begin(), list.end(), literal), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

// Whether the items appear in the text in the given order.
bool in_Order(const std::string& text, const std::vector<std::string>& items, std::string& first_out_of_order) {
    size_t at = 0;
    for (const std::string& item : items) {
        const size_t found = text.find(item, at);
        if (found == std::string::npos) {
            first_out_of_order = item;
            return false;
        }
        at = found + item.size();
    }
    return true;
}

TEST(ArchitectureMap, EveryNamedFileAndFolderExists) {
    const std::string map = the_Map();
    ASSERT_GT(named_Paths(map).size(), 50u);  // the scan found the paths
    for (const std::string& p : missing_Paths(map)) ADD_FAILURE() << "docs/architecture.md names " << p << ", which does not exist";
    // The element recipe names the table of builders where it is.
    EXPECT_NE(map.find("src/input/olvex/InputOlvex_Elements.cpp"), std::string::npos);
    EXPECT_NE(read_Text(kRoot / "src/input/olvex/InputOlvex_Elements.cpp").find("kElementBuilders"),
              std::string::npos);
}

// The check itself: a wrong name is found, placeholders and globs are not.
TEST(ArchitectureMap, PathsAreReadAndCheckedAsWritten) {
    EXPECT_EQ(named_Paths("see `src/fem_kernel/elements/<kind>/Element<Kind>.{h,cpp}` and src/main.cpp."),
              (std::vector<std::string>{"src/fem_kernel/elements/", "src/main.cpp"}));
    EXPECT_EQ(missing_Paths("`src/output/*.{h,cpp}`, `examples/*/*.dat`, `tests/unit/input/test_<section>.cpp`"),
              std::vector<std::string>{});
    EXPECT_EQ(missing_Paths("`src/fem_kernel/elements/truss1/ElementTruss2.h`"),
              std::vector<std::string>{"src/fem_kernel/elements/truss1/ElementTruss2.h"});
}

TEST(ArchitectureMap, QualifiedNamesAreFoundInTheSources) {
    const std::string map = the_Map();
    const std::string sources = all_Sources();
    static const std::regex qualified("`([A-Za-z_][A-Za-z0-9_]*)::([A-Za-z_][A-Za-z0-9_]*)(\\([^`]*\\))?`");
    int checked = 0;
    for (std::sregex_iterator it(map.begin(), map.end(), qualified), end; it != end; ++it) {
        const std::string owner = (*it)[1], member = (*it)[2];
        ++checked;
        EXPECT_TRUE(has_Qualified_Name(sources, owner, member))
            << "docs/architecture.md names " << owner << "::" << member << ", which src/ does not have";
    }
    EXPECT_GT(checked, 10);
    // The check itself: a member declared only in its class is found, a name
    // that no class has is not.
    EXPECT_TRUE(has_Qualified_Name(sources, "ProblemBasis", "solve_Yourself"));
    EXPECT_FALSE(has_Qualified_Name(sources, "ElementBasis", "calc_Stiffness_Of_Nothing"));
}

// The layer table lists the layers of the include-order test in its order, and
// every tie that test allows is a row of the ties table.
TEST(ArchitectureMap, LayersAndTiesAreThoseOfTheIncludeOrderTest) {
    const std::string map = the_Map();
    const std::string test = read_Text(kRoot / "tests/unit/layers/include_order_test.cpp");

    std::vector<std::string> rows;
    for (const std::string& layer : string_List(test, "kLayerOrder")) rows.push_back("\n| " + layer + " |");
    ASSERT_EQ(rows.size(), 9u);
    std::string out_of_order;
    EXPECT_TRUE(in_Order(map, rows, out_of_order))
        << "the layer table lacks the row " << out_of_order.substr(1) << " or lists it out of order";

    const std::vector<std::string> ties = string_List(test, "kAllowedTies[]");
    ASSERT_EQ(ties.size() % 3, 0u);
    ASSERT_GE(ties.size(), 3u);
    for (size_t i = 0; i < ties.size(); i += 3) {
        const std::regex row("\\n\\| `" + std::regex_replace(ties[i], std::regex("[.]"), "[.]") + "` \\|[^\\n]*`" +
                             std::regex_replace(ties[i + 1], std::regex("[.]"), "[.]") + "`[^\\n]*\\|");
        EXPECT_TRUE(std::regex_search(map, row)) << "the ties table has no row " << ties[i] << " -> " << ties[i + 1];
    }
}

// The table of reading phases names every section operation of
// InputControl::load_Problem, in the order they are called.
TEST(ArchitectureMap, ReadingPhasesFollowTheInputControl) {
    const std::string control = read_Text(kRoot / "src/input/InputControl.cpp");
    const size_t start = control.find("void InputControl::load_Problem()");
    const size_t stop = control.find("\n}", start);
    ASSERT_NE(start, std::string::npos);
    const std::string body = control.substr(start, stop - start);
    static const std::regex call("r->(read_[A-Za-z_]+)\\(");
    std::vector<std::string> operations;
    for (std::sregex_iterator it(body.begin(), body.end(), call), end; it != end; ++it)
        operations.push_back("`" + (*it)[1].str() + "`");
    ASSERT_GT(operations.size(), 40u);

    const std::string map = the_Map();
    const size_t table = map.find("**The reading phases**");
    ASSERT_NE(table, std::string::npos);
    std::string out_of_order;
    EXPECT_TRUE(in_Order(map.substr(table), operations, out_of_order))
        << "the table of reading phases lacks " << out_of_order << " or lists it out of order";
}

}  // namespace
