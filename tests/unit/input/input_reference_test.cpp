// The input reference docs/input.md against the reader's grammars: every
// block keyword the reader knows has a section (a heading naming it), and the
// keywords and words of the core block grammars appear in their section.
// The keywords are collected from the grammar sources at test time, so a new
// block that gets no section fails here.

#include "input/InputBasis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kReaderSources = OLVEX_READER_SOURCES;
const std::string kInputReference = OLVEX_INPUT_REFERENCE;

std::string read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source text without its "//" comments (string literals kept whole),
// every run of white space made one blank.
std::string code_Of(const std::string& source) {
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < source.size()) out += source[++i];
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
            out += c;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    static const std::regex runs("\\s+");
    return std::regex_replace(out, runs, " ");
}

std::vector<std::string> grammar_Files() {
    std::vector<std::string> files;
    if (DIR* dir = opendir(kReaderSources.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const auto ends = [&name](const std::string& tail) {
                return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (ends(".cpp") || ends(".h")) files.push_back(kReaderSources + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void collect(const std::string& code, const std::regex& pattern, std::set<std::string>& into) {
    for (std::sregex_iterator it(code.begin(), code.end(), pattern), end; it != end; ++it) into.insert((*it)[1]);
}

// The block keywords of the reader's grammars:
// - every keyword literal of the block families (PC-, ND-, EL-, BC-, LD-,
//   CONTROL-, DE-, OPT-), block heads and references to blocks alike;
// - every literal that a grammar follows by blanks and an integer ID, the
//   form of a block start ("NURBS_TOP 3", "SURFACE 1");
// - the keywords given to the typed and contact block headers.
// Record keywords inside blocks that share these forms are left out.
std::set<std::string> block_Keywords_Of(const std::string& code) {
    static const std::regex family("\"((PC|ND|EL|BC|LD|CONTROL|DE|OPT)-[A-Z][A-Z_]*)\"");
    static const std::regex before_id(
        "str_p\\(\"([A-Z][A-Z0-9_-]*)\"\\)(\\[[^\\]]*\\])* >> blanks\\(\\) >> (named\\()?integer\\(\\)");
    static const std::regex typed_header("typed_Header\\((?:\\w+|VRule\\(\\w+\\(\\)\\)), \"([A-Z][A-Z0-9_-]*)\"");
    static const std::regex contact_header("block_Header\\(\"([A-Z][A-Z0-9_-]*)\"");
    // Record keywords of the same forms: lines and items inside blocks.
    static const std::set<std::string> records = {
        "NODE",        // node lines (ND-COOR, ND-SET, BC-DIRICHLET, LD-NODE, ...)
        "NODE-SET",    // a node-set line of BC-DIRICHLET
        "POINT",       // a curve point of EL-MAT : MULTI_LIN_ELAST_ISOTROPIC
        "NUMGEO",      // a geodesic-line count of PC-ANALYSIS : FORMFINDING
        "CTRLPT",      // a control point line of CTRL_PTS_DEF, an OPT-VAR record
        "CTRLPT-SET",  // an OPT-VAR record
        "DE-NODE",     // a design node line of DE-COOR
        "DE-EL",       // a design element line of DE-ELTOP and DE-REFINEMENT
        "DE-NODES",    // the design node list of a DE-EL line
    };
    std::set<std::string> keywords;
    collect(code, family, keywords);
    collect(code, before_id, keywords);
    collect(code, typed_header, keywords);
    collect(code, contact_header, keywords);
    for (const std::string& r : records) keywords.erase(r);
    return keywords;
}

std::set<std::string> reader_Block_Keywords() {
    std::set<std::string> keywords;
    for (const std::string& file : grammar_Files()) {
        const std::set<std::string> found = block_Keywords_Of(code_Of(read_File(file)));
        keywords.insert(found.begin(), found.end());
    }
    return keywords;
}

struct Heading {
    int level;
    std::string text;
    std::size_t begin;  // offset of the heading line
    std::size_t end;    // offset where its section ends
};

// The Markdown headings of `text` ("#" to "######" at a line start, outside
// indented code), each with the extent of its section: up to the next heading
// of the same or a higher level.
std::vector<Heading> headings_Of(const std::string& text) {
    std::vector<Heading> headings;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(pos, eol - pos);
        std::size_t level = 0;
        while (level < line.size() && line[level] == '#') ++level;
        if (level >= 1 && level <= 6 && level < line.size() && line[level] == ' ')
            headings.push_back({static_cast<int>(level), line.substr(level + 1), pos, text.size()});
        pos = eol + 1;
    }
    for (std::size_t i = 0; i < headings.size(); ++i)
        for (std::size_t j = i + 1; j < headings.size(); ++j)
            if (headings[j].level <= headings[i].level) {
                headings[i].end = headings[j].begin;
                break;
            }
    return headings;
}

// True when `word` stands in `text` as a whole keyword (not as part of a
// longer one such as "CONTACT" in "CONTACT-PAIR").
bool has_Word(const std::string& text, const std::string& word) {
    const auto keyword_char = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool left = at == 0 || !keyword_char(text[at - 1]);
        const std::size_t after = at + word.size();
        const bool right = after >= text.size() || !keyword_char(text[after]);
        if (left && right) return true;
    }
    return false;
}

// The heading whose text names `keyword`, or null.
const Heading* section_Of(const std::vector<Heading>& headings, const std::string& keyword) {
    for (const Heading& h : headings)
        if (has_Word(h.text, keyword)) return &h;
    return nullptr;
}

std::vector<std::string> keywords_Without_Section(const std::set<std::string>& keywords, const std::string& doc) {
    const std::vector<Heading> headings = headings_Of(doc);
    std::vector<std::string> missing;
    for (const std::string& k : keywords)
        if (!section_Of(headings, k)) missing.push_back(k);
    return missing;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// The words of a grammar: the keyword literals of the slice of `source`
// from the end of the previous reader function to the end of `function`
// (so the helpers written just above it count), without the literals that
// only name table entries (`ints["ID"]`, `value("TYPE")`).
std::set<std::string> grammar_Words(const std::string& source, const std::string& function) {
    std::set<std::string> words;
    const std::size_t start = source.find("void InputOlvex::" + function + "(");
    if (start == std::string::npos) return words;
    // The line end before the function's own definition is not searched.
    const std::size_t previous = start < 2 ? std::string::npos : source.rfind("\nvoid InputOlvex::", start - 2);
    const std::size_t from = previous == std::string::npos ? 0 : source.find("\n}", previous);
    const std::size_t stop = source.find("\n}", start);
    const std::string code = code_Of(source.substr(from, stop - from));
    static const std::regex literal("\"([A-Z][A-Z0-9_]*(-[A-Za-z0-9_]+)*)\"");
    const auto after = [&code](std::size_t at, const std::string& text) {
        return at >= text.size() && code.compare(at - text.size(), text.size(), text) == 0;
    };
    for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
        const std::size_t at = static_cast<std::size_t>(it->position(0));
        if (!after(at, "[") && !after(at, "value(") && !after(at, "count(")) words.insert((*it)[1]);
    }
    return words;
}

}  // namespace

// The extraction itself: a grammar change that hid the keywords from it would
// let every later check pass on an empty list.
TEST(InputReference, ReaderBlockKeywordsAreFound) {
    const std::set<std::string> keywords = reader_Block_Keywords();
    for (const char* known : {"PC-PROBLEM", "PC-ANALYSIS", "ND-COOR", "EL-MAT", "EL-PROP", "EL-TOP", "BC-DIRICHLET",
                              "LD-CURVE", "LD-COM", "CONTROL-ACT", "CTRL_PTS_DEF", "NURBS_TOP", "DE-ELTOP", "OPT-CTR",
                              "SURFACE", "CONTACT-PAIR"})
        EXPECT_TRUE(keywords.count(known)) << known << " was not found in the grammar sources";
    for (const char* record : {"DE-EL", "NODE", "POINT", "TYPE", "EMOD", "SPC-ZERO"})
        EXPECT_FALSE(keywords.count(record)) << record << " is no block keyword";
}

// The reader's own table of block keywords, from which the messages take
// the heads of blocks, holds every block keyword of the grammars, and no
// record keyword.
TEST(InputReference, TheReadersBlockKeywordTableHoldsEveryGrammarKeyword) {
    for (const std::string& keyword : reader_Block_Keywords())
        EXPECT_TRUE(InputBasis::is_Block_Keyword(keyword)) << keyword << " is missing from the reader's table";
    for (const char* record : {"DE-EL", "DE-NODE", "NODE", "CTRLPT", "NEL", "EL-MATT"})
        EXPECT_FALSE(InputBasis::is_Block_Keyword(record)) << record << " is no block keyword";
}

TEST(InputReference, EveryBlockKeywordHasASection) {
    const std::set<std::string> keywords = reader_Block_Keywords();
    const std::vector<std::string> missing = keywords_Without_Section(keywords, read_File(kInputReference));
    EXPECT_TRUE(missing.empty()) << "docs/input.md has no section heading for the block keywords: "
                                 << joined(missing);
}

// The check finds a removed section: the reference without the heading of
// one block lacks exactly that block.
TEST(InputReference, RemovedSectionIsReported) {
    const std::string doc = read_File(kInputReference);
    const std::vector<Heading> headings = headings_Of(doc);
    const Heading* mat = section_Of(headings, "EL-MAT");
    ASSERT_NE(mat, nullptr);
    const std::string without = doc.substr(0, mat->begin) + doc.substr(mat->end);
    const std::vector<std::string> missing = keywords_Without_Section(reader_Block_Keywords(), without);
    EXPECT_EQ(missing, std::vector<std::string>{"EL-MAT"});
}

// Every keyword and word of a core block grammar (field keywords, type words,
// choice words) appears as code in the block's section.
TEST(InputReference, CoreBlockFieldsAreDocumented) {
    struct Case {
        const char* file;
        const char* function;
        const char* block;
    };
    const Case cases[] = {
        {"InputOlvex_Materials.cpp", "read_Materials", "EL-MAT"},
        {"InputOlvex_Properties.cpp", "read_Properties", "EL-PROP"},
        {"InputOlvex_Curves.cpp", "read_Load_Curves", "LD-CURVE"},
        {"InputOlvex_Curves.cpp", "read_Comp_Cases", "LD-COM"},
        {"InputOlvex_Problem.cpp", "read_Problem_Block", "PC-PROBLEM"},
        {"InputOlvex_Solver.cpp", "read_Solvers", "PC-SOLVER"},
        {"InputOlvex_Output.cpp", "read_Output_Blocks", "PC-OUT"},
        {"InputOlvex_PartsDomains.cpp", "read_Domains", "EL-DOMAIN"},
        {"InputOlvex_Contact.cpp", "read_Contact_Pairs", "CONTACT-PAIR"},
    };
    const std::string doc = read_File(kInputReference);
    const std::vector<Heading> headings = headings_Of(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::set<std::string> words = grammar_Words(read_File(kReaderSources + "/" + c.file), c.function);
        EXPECT_GT(words.size(), 2u) << c.function << " was not found in " << c.file;
        const Heading* section = section_Of(headings, c.block);
        ASSERT_NE(section, nullptr);
        const std::string text = doc.substr(section->begin, section->end - section->begin);
        std::vector<std::string> missing;
        for (const std::string& w : words)
            if (text.find("`" + w + "`") == std::string::npos && text.find("`" + w + " ") == std::string::npos)
                missing.push_back(w);
        EXPECT_TRUE(missing.empty()) << "the section of " << c.block << " does not show as code: " << joined(missing);
    }
}
