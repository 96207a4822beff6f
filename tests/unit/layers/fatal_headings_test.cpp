// Every fatal error of src/ opens with its heading.
//
// A fatal error goes through OLVEX_FAIL (which writes the heading itself) or
// OLVEX_FAIL_LINES, whose first line is the heading "Error in <class>::<op>:"
// by convention. This scan reads every OLVEX_FAIL_LINES call of src/ whose
// first line is written out as text (a string literal, or the format or
// string built from one) and requires that text to begin with "Error in ".
// Calls whose first line comes from a variable or a helper are not judged
// here; the run tests check their messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kMacro = "OLVEX_FAIL_LINES(";
const char* const kHeading = "Error in ";

// The text with its comments blanked out (string and character literals kept,
// line breaks kept so that line numbers stay).
std::string without_Comments(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const char quote = c;
            for (++i; i < n && text[i] != quote; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            for (; i < n && text[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            for (; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] != '\n') out[i] = ' ';
            if (i + 1 < n) out[i] = out[i + 1] = ' ';
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

// The contents of the string literal at `at` (which holds '"'), and the
// position after it.
std::string literal_At(const std::string& text, size_t at, size_t* after) {
    std::string value;
    size_t i = at + 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
    }
    *after = i + 1;
    return value;
}

size_t skip_Space(const std::string& text, size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

struct Verdict {
    bool judged = false;  // the first line is written out as text
    bool headed = false;  // and it begins with the heading
};

// Judges the first argument of the call whose argument list starts at `i`.
Verdict judge_First_Line(const std::string& text, size_t i) {
    i = skip_Space(text, i);
    for (const char* opening : {"olvex_log::format(", "std::string("}) {
        const std::string prefix = opening;
        if (text.compare(i, prefix.size(), prefix) == 0) i = skip_Space(text, i + prefix.size());
    }
    Verdict verdict;
    if (i >= text.size() || text[i] != '"') return verdict;
    size_t after = 0;
    const std::string first = literal_At(text, i, &after);
    verdict.judged = true;
    verdict.headed = first.rfind(kHeading, 0) == 0;
    return verdict;
}

struct ScanResult {
    int judged = 0;
    std::vector<std::string> bare;  // "<name>:<line>: <first characters>"
};

void scan_Text(const std::string& name, const std::string& raw, ScanResult& result) {
    const std::string text = without_Comments(raw);
    const std::string macro = kMacro;
    for (size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + 1)) {
        const size_t line_start = text.rfind('\n', at);
        const std::string before = text.substr(line_start == std::string::npos ? 0 : line_start + 1,
                                               at - (line_start == std::string::npos ? 0 : line_start + 1));
        if (before.find("#define") != std::string::npos) continue;
        const Verdict verdict = judge_First_Line(text, at + macro.size());
        if (!verdict.judged) continue;
        ++result.judged;
        if (verdict.headed) continue;
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
        result.bare.push_back(name + ":" + std::to_string(line) + ": " + text.substr(at, 100));
    }
}

std::string read_All(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(FatalHeadings, ScanFindsBareFirstLinesAndPassesHeadedOnes) {
    ScanResult result;
    scan_Text("sample.cpp",
              "void a() { OLVEX_FAIL_LINES(\"Error in A::a:\", \"x\"); }\n"
              "void b() { OLVEX_FAIL_LINES(\"B::b: value not valid!\", \"Exit!\"); }\n"
              "void c() { OLVEX_FAIL_LINES(olvex_log::format(\"value %d not valid\", 1)); }\n"
              "void d() { OLVEX_FAIL_LINES(olvex_log::format(\"Error in D::%s:\", \"d\"), \"y\"); }\n"
              "void e() { OLVEX_FAIL_LINES(heading, \"not judged\"); }\n"
              "// OLVEX_FAIL_LINES(\"a comment is no call\");\n"
              "#define OLVEX_FAIL_LINES(...) rError(__VA_ARGS__)\n",
              result);
    EXPECT_EQ(result.judged, 4);
    ASSERT_EQ(result.bare.size(), 2u);
    EXPECT_EQ(result.bare[0].rfind("sample.cpp:2: ", 0), 0u) << result.bare[0];
    EXPECT_EQ(result.bare[1].rfind("sample.cpp:3: ", 0), 0u) << result.bare[1];
}

TEST(FatalHeadings, EveryFatalErrorWrittenOutInSrcOpensWithItsHeading) {
    const fs::path src = fs::path(OLVEX_SOURCE_DIR) / "src";
    ScanResult result;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        scan_Text(fs::relative(entry.path(), src).string(), read_All(entry.path()), result);
    }
    // The scan reaches the code: most calls write their heading out.
    EXPECT_GT(result.judged, 400);
    std::string listed;
    for (const std::string& bare : result.bare) listed += bare + "\n";
    EXPECT_TRUE(result.bare.empty()) << "Fatal errors without an \"Error in\" heading:\n" << listed;
}

}  // namespace
