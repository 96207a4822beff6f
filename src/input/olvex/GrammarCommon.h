#ifndef OLVEX_INPUT_OLVEX_GRAMMARCOMMON_H
#define OLVEX_INPUT_OLVEX_GRAMMARCOMMON_H

// What every section grammar of the reader shares: the lexical elements of the
// input syntax and the parse driver that looks for blocks in a reader's text
// ranges. Include this only from the grammar translation units: the parser
// framework is heavy to compile.
//
// Text is parsed at character level without a skip parser, so every blank and
// every line end that a block may hold is written into its rules.

#include "input/InputBasis.h"
#include "output/RealText.h"

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_assign_actor.hpp>
#include <boost/spirit/include/classic_clear_actor.hpp>
#include <boost/spirit/include/classic_increment_actor.hpp>
#include <boost/spirit/include/classic_push_back_actor.hpp>
#include <boost/spirit/include/classic_functor_parser.hpp>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>

#include <vector>

namespace olvex_grammar {

namespace sp = boost::spirit::classic;

using Rule = sp::rule<>;

// Lexical elements:
//   blanks        zero or more spaces or tabs
//   white space   zero or more spaces, tabs, line ends, vertical tabs, form feeds
//   line end      "\n", "\r\n" or "\r"
//   rest of line  everything up to the next line end, not including it
//   integer       optional sign and digits, as an int (see IntegerFunctor)
//   real          optional sign, digits with optional "." and fraction,
//                 optional exponent (an "e" without digits fails the real)
//   word          zero or more printable ASCII characters other than blank
inline auto blanks() { return *sp::blank_p; }
inline auto white_space() { return *sp::space_p; }
inline auto line_end() { return sp::eol_p; }
inline auto rest_of_line() { return *(sp::anychar_p - sp::eol_p); }
inline auto word() { return *sp::range_p('!', '~'); }
inline auto non_empty_word() { return +sp::range_p('!', '~'); }

// What may stand right after a real at its place in a block, besides white
// space and the end of the text (see real(Then)): an upper-case letter, the
// start of the next keyword (`keyword`), and the further characters `chars`
// ("Y" in a node line, "," in a list, "+-" where the next real may follow
// without a blank), the first character of the keyword `before` that the
// line goes on with ("VAL" after a curve point's time). With `one_value` the
// place takes one real although a comma may follow it (the comma parts it
// from the next keyword): a comma followed by a digit is a decimal comma there.
struct Then {
    bool keyword = false;
    const char* chars = "";
    bool one_value = false;
    const char* before = "";
};
// A field's one value, followed by white space or the next keyword.
inline constexpr Then then_Keyword{true, ""};
// A value followed by blanks and its line end.
inline constexpr Then then_Line_End{false, ""};
// A value of a comma-parted list, followed by the next keyword.
inline constexpr Then then_List{true, ","};
// A value followed by the next value, which may start with its sign.
inline constexpr Then then_Real{false, "+-"};
// A value followed by blanks and the keyword `keyword`.
constexpr Then then_Before(const char* keyword) { return Then{false, "", false, keyword}; }

// The real: the syntax above, its value converted with correct rounding (so
// a value written with enough digits reads back exactly). Text that stands
// where a real is read but is no finite number ends the run there, naming
// the field, the text and its line (InputBasis::refuse_Real_Text): "nan" and
// "inf" (in any case, with a sign or without), a real too large for a double
// ("1e400") and a real that goes on with a further point ("1.5.5"). Not
// matched, they would end the field list early and be reported later as
// missing fields, invalid blocks or unknown nodes. A value too small for a
// double reads as 0 (or the nearest subnormal). Other text does not match.
//
// With a place (`placed`, see real(Then)) the real also looks at the
// character right after it: where the block's rule cannot go on with that
// character, the block would end or fail there and the slip would be
// reported later under a wrong cause ("0,3", "0.3d0", "3e-1x", "0.3%",
// "2.1e5e3"), so the run ends naming the field, the text up to the next
// blank and its line. Text that is never a real but starts like one ("1.5e",
// "Inf_", "nan_1", a sign or point without digits: "--1", "-.", ".e1") ends
// the run too. One look at one character: the check
// costs nothing however many reals a block holds.
struct RealFunctor {
    typedef double result_t;
    bool placed = false;
    Then then{};
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t& result) const {
        const char* const start = &*scan.first;
        const char* const end = &*scan.last;
        const char* p = start;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        not_Finite_Word(p, end, start, placed);
        const real_text::Scan form = real_text::scan(start, end);
        if (!form.has_mantissa) {
            // A sign or point with no digit of a mantissa ("--1", "+-1",
            // "-.", ".e1", "-e5", a lone "-" or "."): no number, and where a
            // real stands nothing else can.
            if (placed && form.mantissa_end > start)
                InputBasis::refuse_Real_Text(start, word_End(start, end), InputBasis::RealFault::malformed);
            return -1;
        }
        if (form.exponent_without_digits) {
            // "1.5e": an exponent without digits is no real.
            if (placed) InputBasis::refuse_Real_Text(start, word_End(start, end), InputBasis::RealFault::malformed);
            return -1;
        }
        p = form.end;
        if (p < end && *p == '.') {
            // The rest of the number-like text, for the message.
            const char* q = p;
            while (q < end && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E' || *q == '+' ||
                               *q == '-'))
                ++q;
            InputBasis::refuse_Real_Text(start, q, InputBasis::RealFault::malformed);
        }
        const bool decimal_comma = p + 1 < end && *p == ',' && p[1] >= '0' && p[1] <= '9';
        if (placed && (!may_Follow(p, end) || (then.one_value && decimal_comma)))
            InputBasis::refuse_Real_Text(
                start, word_End(start, end),
                decimal_comma ? InputBasis::RealFault::decimal_comma : InputBasis::RealFault::malformed);
        double value = 0.0;
        if (!real_text::value_Of(start, p, value))
            InputBasis::refuse_Real_Text(start, p, InputBasis::RealFault::too_large);
        result = value;
        const std::ptrdiff_t length = p - start;
        for (std::ptrdiff_t i = 0; i < length; ++i) ++scan.first;
        return length;
    }

private:
    static bool is_White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Whether the block's rule can go on with the character at `p`.
    bool may_Follow(const char* p, const char* end) const {
        if (p == end || is_White(*p)) return true;
        if (then.keyword && *p >= 'A' && *p <= 'Z') return true;
        if (*p == then.before[0]) return true;
        for (const char* c = then.chars; *c; ++c)
            if (*p == *c) return true;
        return false;
    }
    // The end of the text from `p` up to the next white space.
    static const char* word_End(const char* p, const char* end) {
        while (p < end && !is_White(*p)) ++p;
        return p;
    }
    // Ends the run when [p, end) starts with "nan", "inf" or "infinity" (any
    // case) standing alone: not followed by a letter, digit or "_". A word
    // that merely begins so ("Inf_", "nano") is no number and does not
    // match; with a place, where no word can stand, it ends the run too.
    static void not_Finite_Word(const char* p, const char* end, const char* start, bool placed) {
        for (const char* word : {"infinity", "inf", "nan"}) {
            const char* q = p;
            const char* w = word;
            while (*w && q < end && (*q == *w || *q == *w - 'a' + 'A')) ++q, ++w;
            if (*w) continue;
            const bool alone = q == end || !((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') ||
                                             (*q >= '0' && *q <= '9') || *q == '_');
            if (alone) InputBasis::refuse_Real_Text(start, q, InputBasis::RealFault::not_finite);
            if (placed) InputBasis::refuse_Real_Text(start, word_End(start, end), InputBasis::RealFault::malformed);
        }
    }
};
// The real as a lexical element.
inline auto real() { return sp::functor_parser<RealFunctor>(); }
// The real at its place in a block: what may follow it there is `then`.
inline auto real(Then then) { return sp::functor_parser<RealFunctor>(RealFunctor{true, then}); }

// The integer: optional sign and digits. Digits that go on as a real (a
// "." or an exponent: "5.0", "5.", "2e1") or that do not fit an int are no
// value an integer field can take: the run ends there, naming the field, the
// text and its line (InputBasis::refuse_Integer_Text). Read as a shorter
// integer, or not matched at all, they would end the field list early and be
// reported later as missing fields or unknown blocks. (Counts read from a
// real on purpose use real().) A value that stands in a field by its place
// on the line rather than after the field's keyword is named by `field`.
// A field's value without a digit ends the run where it stands as well
// (InputBasis::refuse_Digitless_Integer).
struct IntegerFunctor {
    typedef int result_t;
    const char* field = nullptr;
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t& result) const {
        const char* const start = &*scan.first;
        const char* const end = &*scan.last;
        const char* p = start;
        auto is_Digit = [end](const char* q) { return q < end && *q >= '0' && *q <= '9'; };
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* const digits = p;
        while (is_Digit(p)) ++p;
        if (p == digits) {
            // A field's value of signs and points with no digit ("--1", "-",
            // "+", ".", "-."): where it stands no other text can.
            InputBasis::refuse_Digitless_Integer(start, end, field);
            return -1;
        }
        // A real's continuation: "." with its fraction, an exponent with digits.
        const char* real_end = p;
        if (real_end < end && *real_end == '.') {
            ++real_end;
            while (is_Digit(real_end)) ++real_end;
        }
        if (real_end < end && (*real_end == 'e' || *real_end == 'E')) {
            const char* q = real_end + 1;
            if (q < end && (*q == '+' || *q == '-')) ++q;
            if (is_Digit(q)) {
                while (is_Digit(q)) ++q;
                real_end = q;
            }
        }
        if (real_end != p) InputBasis::refuse_Integer_Text(start, real_end, false, field);
        long long value = 0;
        for (const char* q = digits; q < p; ++q) {
            value = value * 10 + (*q - '0');
            if (value > 2147483648LL) InputBasis::refuse_Integer_Text(start, p, true, field);
        }
        if (negative) value = -value;
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            InputBasis::refuse_Integer_Text(start, p, true, field);
        result = static_cast<int>(value);
        const std::ptrdiff_t length = p - start;
        for (std::ptrdiff_t i = 0; i < length; ++i) ++scan.first;
        return length;
    }
};
inline auto integer() { return sp::functor_parser<IntegerFunctor>(); }
inline auto integer(const char* field) { return sp::functor_parser<IntegerFunctor>(IntegerFunctor{field}); }

// A reference to a block of another kind than the field takes: an
// upper-case word (letters, digits, "_", "-") that is none of `kinds`,
// blanks and an ID, as in "SOLVER = LD-COM 1". Read as no field, it would
// end the block there and leave later fields unread, so that the block's
// action blamed them. The run ends naming the field, its block and line,
// the block named and the kinds the field takes
// (InputBasis::refuse_Reference_Kind); other text does not match.
struct OtherKindFunctor {
    typedef sp::nil_t result_t;
    const char* keyword;
    std::vector<std::string> kinds;
    std::string takes;
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t&) const {
        const char* const start = &*scan.first;
        const char* const end = &*scan.last;
        auto word_Char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; };
        const char* p = start;
        if (p == end || !(*p >= 'A' && *p <= 'Z')) return -1;
        while (p < end && word_Char(*p)) ++p;
        const std::string word(start, p);
        for (const std::string& kind : kinds)
            if (word == kind) return -1;
        const char* q = p;
        while (q < end && (*q == ' ' || *q == '\t')) ++q;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        if (q == end || !(*q >= '0' && *q <= '9')) return -1;
        while (q < end && *q >= '0' && *q <= '9') ++q;
        InputBasis::refuse_Reference_Kind(keyword, takes.c_str(), start, q);
    }
};
// That rule for the field `keyword`, which takes the block keywords `kinds`.
inline auto other_Kind(const char* keyword, const std::vector<std::string>& kinds) {
    std::string takes;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        takes += (k == 0 ? "" : k + 1 == kinds.size() ? " or " : ", ") + kinds[k];
    return sp::functor_parser<OtherKindFunctor>(OtherKindFunctor{keyword, kinds, takes});
}
// A keyword's value, named by its table entry: when the element matches,
// the entry's count is raised by one and then its value set (or appended).
template <class P, class T>
auto named(const P& element, T& entry) {
    return element[sp::increment_a(entry.count)][sp::assign_a(entry.value)];
}

// An action that keeps where its match starts (for messages that name the
// line of a block whose action runs on a later line).
struct MarkStart {
    const char** where;
    void operator()(const char* first, const char*) const { *where = first; }
};
inline MarkStart mark_Start(const char*& where) { return MarkStart{&where}; }

// White space that remembers the last run it crossed. Rules whose repeated
// alternatives each start with white space try them all at every blank line;
// with plain white space each try crosses the rest of the run again, which
// makes a long run of blank lines cost its length squared. This parser
// matches exactly what white space matches, but a start inside the last run
// it crossed (in the same scan) jumps straight to that run's end.
// The cache belongs to one section call: it holds positions in one buffer.
struct WhiteSpaceCache {
    const char* from = nullptr;  // the run [from, to) is all white space;
    const char* to = nullptr;    // `to` is where it ends within the scan
    const char* last = nullptr;  // the end of the scan it was found in
};
struct CachedWhiteSpaceFunctor {
    typedef sp::nil_t result_t;
    WhiteSpaceCache* cache;
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t&) const {
        const char* const start = scan.first;
        const char* const last = scan.last;
        const char* end = start;
        if (cache->last == last && cache->from <= start && start <= cache->to) {
            end = cache->to;
        } else {
            while (end != last && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r' || *end == '\v' ||
                                   *end == '\f'))
                ++end;
            *cache = WhiteSpaceCache{start, end, last};
        }
        scan.first = end;
        return end - start;
    }
};
inline auto cached_White_Space(WhiteSpaceCache& cache) {
    return sp::functor_parser<CachedWhiteSpaceFunctor>(CachedWhiteSpaceFunctor{&cache});
}

// The usual list of integers: an integer, white space, then zero or more
// times "," white space and an integer. The first integer raises the count
// once; every integer is appended. A blank before a comma ends the list.
template <class Entry>
auto usual_Int_List(Entry& entry) {
    return integer()[sp::increment_a(entry.count)][sp::push_back_a(entry.value)] >> white_space() >>
           *(sp::ch_p(',') >> white_space() >> integer()[sp::push_back_a(entry.value)]);
}
template <class Entry>
auto usual_Real_List(Entry& entry) {
    return real()[sp::increment_a(entry.count)][sp::push_back_a(entry.value)] >> white_space() >>
           *(sp::ch_p(',') >> white_space() >> real()[sp::push_back_a(entry.value)]);
}

// The start of the line after the one starting at `pos`, or null when the
// line has no line end before `last` (or, with `blank_only`, holds anything
// but spaces and tabs).
inline const char* next_Line(const char* pos, const char* last, bool blank_only) {
    const char* p = pos;
    while (p < last && *p != '\n' && *p != '\r') {
        if (blank_only && *p != ' ' && *p != '\t') return nullptr;
        ++p;
    }
    if (p == last) return nullptr;
    return (*p == '\r' && p + 1 < last && p[1] == '\n') ? p + 2 : p + 1;
}
// True when [first, last) holds only white space.
inline bool is_Blank_Line(const char* first, const char* last) {
    for (const char* p = first; p < last; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') return false;
    return true;
}

// Runs a section's top rule over each range in order. At each position the
// top rule is tried; on a match `on_block` gets the matched range (after the
// rule's own actions have run) and the walk goes on where the match ended.
// Otherwise one line, with its line end, is skipped. The walk of a range ends
// at its end or before a final stretch of text without a line end.
// With `empty_lines_only` set, only lines of blanks are stepped over: the
// walk of a range stops at the first other line that is no block.
//
// A top rule starts with white space or with its keyword, so when it fails
// at a line holding only white space it fails at every following such line
// as well (its white space reaches the same point): those lines are stepped
// over without trying again, which keeps the walk linear in the text length
// however many blank lines follow each other.
template <class TopRule, class OnBlock>
void walk_Ranges(const std::vector<TextRange>& ranges, const TopRule& top, OnBlock on_block,
                 bool empty_lines_only = false) {
    for (const TextRange& range : ranges) {
        const char* pos = range.first;
        while (pos < range.last) {
            // The scan's place is published while the rule runs, so that a
            // block action can tell where its block ended.
            const char* scan_at = pos;
            bool hit = false;
            {
                sp::scanner<const char*> scan(scan_at, range.last);
                InputBasis::ParsePosition published(&scan_at, range.last, pos);
                hit = top.parse(scan);
            }
            if (hit && scan_at > pos) {
                on_block(TextRange{pos, scan_at});
                pos = scan_at;
                continue;
            }
            const char* next = next_Line(pos, range.last, empty_lines_only);
            if (!next) break;
            if (is_Blank_Line(pos, next)) {
                // Step over the following blank lines too.
                for (const char* after = next_Line(next, range.last, true); after && is_Blank_Line(next, after);
                     after = next_Line(next, range.last, true))
                    next = after;
            }
            pos = next;
        }
    }
}

// Walks the ranges with the top rule (see walk_Ranges) and records every
// block it accepts as parsed text of the reader.
template <class TopRule>
void record_Blocks(InputBasis* reader, const std::vector<TextRange>& ranges, const TopRule& top,
                   bool empty_lines_only = false) {
    walk_Ranges(ranges, top, [reader](const TextRange& r) { reader->add_Parsed_Block(r); }, empty_lines_only);
}

}  // namespace olvex_grammar

#endif
