#ifndef OLVEX_INPUT_INPUTBASIS_H
#define OLVEX_INPUT_INPUTBASIS_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class GlobalObjectManager;
class ProblemBasis;
class DesignControl;

// A stretch of a reader's text buffer: [first, last), last one past the end.
struct TextRange {
    const char* first;
    const char* last;
};

// Base of the input-file readers.
//
// A reader holds its file once, comments removed, in one text buffer and keeps
// three lists of ranges over it:
//   - mesh blocks: the node and element blocks found by the pre-scan;
//   - remaining ranges: everything outside the mesh blocks, where all other
//     sections search for their blocks;
//   - parsed blocks: every block that some section accepted.
// After all sections have run, check_For_Complete_Parse() ends the run if any
// text was accepted by no section.
//
// Each input section is read by one virtual operation.
class InputBasis {
public:
    explicit InputBasis(GlobalObjectManager* registry);
    virtual ~InputBasis();
    InputBasis(const InputBasis&) = delete;
    InputBasis& operator=(const InputBasis&) = delete;

    // --- the sections, one operation each ---------------------------------
    virtual bool check_For_More_Input_Files(std::vector<std::string>& file_names) = 0;
    virtual void locate_Mesh_Blocks() = 0;
    virtual void read_Solvers() = 0;
    virtual void read_Analyses() = 0;
    virtual void read_Analyses_FSI() = 0;
    virtual void read_Analyses_Formfinding() = 0;
    virtual void read_Analyses_Cutting_Pattern() = 0;
    virtual void read_Analyses_Pneumatic() = 0;
    virtual void read_Output_Blocks(std::string output_name, std::string path_prefix) = 0;
    virtual void read_Problem_Block() = 0;
    virtual void read_Nodes(bool pre_scan) = 0;
    virtual void read_Dirichlet_BCs() = 0;
    virtual void read_Neumann_BCs() = 0;
    virtual void read_Load_Curves() = 0;
    virtual void read_Comp_Cases() = 0;
    virtual void read_Materials() = 0;
    virtual void read_Properties() = 0;
    virtual void read_Parts() = 0;
    virtual void read_Chambers() = 0;
    virtual void read_Elements(bool pre_scan) = 0;
    virtual void read_Interfaces() = 0;
    virtual void read_Surfaces() = 0;
    virtual void read_Domains() = 0;
    virtual void read_Mesh_Regularization() = 0;
    virtual void read_Contact_Interactions() = 0;
    virtual void read_Contact_Pairs() = 0;
    virtual void read_Contacts() = 0;
    virtual void read_Design_Nodes() = 0;
    virtual void read_Design_Elements(DesignControl* design) = 0;
    virtual void read_Design_Joints(DesignControl* design) = 0;
    virtual void read_Design_Supports(DesignControl* design) = 0;
    virtual void read_Design_Loads(DesignControl* design) = 0;
    virtual void read_Design_Refinement(DesignControl* design);
    virtual void read_Element_Sets() = 0;
    virtual void read_Node_Sets() = 0;
    virtual void read_Opt_Bounds() = 0;
    virtual void read_Opt_Variables() = 0;
    virtual void read_Opt_Link_Functions() = 0;
    virtual void read_Opt_Response_Functions() = 0;
    virtual void read_Opt_State_Derivatives() = 0;
    virtual void read_Opt_Line_Searches() = 0;
    virtual void read_Opt_Convergence() = 0;
    virtual void read_Opt_Control() = 0;
    virtual void read_Model_Order_Reduction() = 0;
    virtual void read_Control_Problems() = 0;
    virtual void read_Actuators() = 0;
    virtual void read_Sensors() = 0;
    virtual void read_Ctrl_Nets() = 0;
    virtual void read_Ctrl_Points() = 0;
    virtual void read_Nurbs_Setups() = 0;
    virtual void read_Nurbs_Topologies() = 0;

    // --- ranges and the completeness check --------------------------------
    void add_Mesh_Block(const TextRange& range) { mesh_blocks.push_back(range); }
    void add_Parsed_Block(const TextRange& range) { parsed_blocks.push_back(range); }
    // Notes that the block whose head line starts at `head` is not read where
    // it stands, with the line that says where it must stand: the
    // completeness check writes the line below its report on a stretch that
    // holds the head, and misplaced_Block_Line finds it.
    void note_Misplaced_Block(const char* head, std::string line);
    // The line noted for the first block head "<keyword> <id>" of the live
    // readers (see find_Block_Head), or "" when none is noted there.
    static std::string misplaced_Block_Line(const std::string& keyword, int id);
    // Builds the remaining ranges: the gaps around the mesh blocks.
    void comp_Remaining_Ranges();
    // Returns only if every character of the buffer lies in some parsed block;
    // otherwise logs the first uncovered text and ends the run.
    void check_For_Complete_Parse();

    // At most `shown` characters of [first, last) for a message: control
    // bytes other than line end and tab escaped ("\0", "\r", "\x1b"), and
    // a last line "... (<n> more characters not shown)" when cut.
    static std::string echo_Text(const char* first, const char* last, std::size_t shown);
    // How much of an unparsed stretch the completeness check echoes.
    static constexpr std::size_t kUnparsedEchoLength = 200;

    // The text that no block has accepted so far, in text order: of each
    // stretch its first lines that hold anything (at most lines_per_stretch,
    // then "<file> ..."), each told as "<file> line <n>: <first characters>".
    // The blocks found by the pre-scan count as accepted. Empty when nothing
    // but white space is left over.
    std::vector<std::string> describe_Unaccepted_Text(std::size_t lines_per_stretch = 3) const;
    // The lines that go below such a list: for each stretch whose first line
    // holds integers alone and comes right after the last element line of an
    // EL-TOP block found by the pre-scan, the line saying that those numbers
    // would continue that element line, which an element line cannot do.
    std::vector<std::string> describe_Cut_Element_Lines() const;
    // The file line (from 1) that a buffer position comes from; 0 if unknown.
    int file_Line_Of(const char* position) const;
    // Where a position in the buffer of a live reader stands, told as
    // "<file> line <n>"; white space before the first other character is
    // stepped over, so a block's range names its keyword's line. "" when no
    // live reader's buffer holds the position. (For the semantic actions,
    // which see only positions.)
    static std::string where_Is(const char* position);
    // Whether a live reader's buffer holds the position (where_Is would name
    // it), without counting its line.
    static bool is_Live_Text(const char* position);
    // The file of the first live reader: the master file. "" when none.
    static std::string master_Source_Name();
    // The start of the first line of a live reader whose first word is
    // `keyword` and whose next is the integer `id` (a block head such as
    // "PC-ANALYSIS 1 : STA_GEO_LIN"), or null.
    static const char* find_Block_Head(const std::string& keyword, int id);
    // Whether `word` is the keyword of a block of the reader's sections
    // ("EL-MAT", "NURBS_TOP", "PC-PROBLEM"; records inside blocks such as
    // "NODE" or "DE-EL" are none).
    static bool is_Block_Keyword(const std::string& word);
    // The block that holds `position`, told as "<KEYWORD> <id>": the nearest
    // line at or before it that starts with a block keyword (one of
    // is_Block_Keyword, or an upper-case word with a "-", as a misspelt
    // keyword still heads its text) and an ID not followed by "=", or such a
    // word with a "-" alone on its line ("PC-PROBLEM"); "" when there is
    // none.
    static std::string block_Head_Before(const char* position);
    // The first place in the block that starts at `block_first` where the
    // word `key` stands followed by "=" (a field of that block), up to the
    // next block head; null when the block holds no such field or no live
    // reader holds the position.
    static const char* find_Field_In_Block(const char* block_first, const std::string& key);
    // Ends the run on a reference field whose value [first, last) names a
    // block of another kind than the field takes ("SOLVER = LD-COM 1"):
    // "Field '<keyword>' of <BLOCK> <id> (<file> line <n>) names <value> but
    // takes <takes>! Exit!", the line being the field's.
    [[noreturn]] static void refuse_Reference_Kind(const char* keyword, const char* takes, const char* first,
                                                   const char* last);
    // Ends the run on the text [first, last) that stands where an integer
    // field's value is read but is none: a real ("2e1", "5.0") or, with
    // `out_of_range`, digits that do not fit an int. The message names the
    // field (the word before the value on its line, the keyword before its
    // "="), the text and its line.
    // A value that stands in a field by its place on the line (the part of
    // a design-element line) is named by `field` where given.
    [[noreturn]] static void refuse_Integer_Text(const char* first, const char* last, bool out_of_range,
                                                 const char* field = nullptr);
    // Ends the run where an integer field's value is read and the text
    // [first, ...) that stands there, up to the next white space or `last`,
    // is number-like text with no digit where a number starts ("GEOM =
    // --1", "-", "+", ".", "-."), right after the "=" of a field or a list's ","; otherwise it
    // returns. Not matched, the block would end there and lose its later
    // fields without a word. The message names the field, its block and
    // its line.
    static void refuse_Digitless_Integer(const char* first, const char* last, const char* field);
    // Why a text where a real field's value is read is no finite number.
    enum class RealFault {
        not_finite,     // "nan", "inf", "infinity" in any case, with or without sign
        too_large,      // a real whose value does not fit a double ("1e400")
        malformed,      // a real that goes on with a further point ("1.5.5"), or
                        // with a character its place cannot take ("0.3d0"),
                        // or text that starts like one but is none ("1.5e")
        decimal_comma,  // a comma and a digit after a real where no list
                        // goes on ("NUE = 0,3")
    };
    // Ends the run on the text [first, last) that stands where a real
    // field's value is read but is no finite number; the message names the
    // field and the line as refuse_Integer_Text does.
    [[noreturn]] static void refuse_Real_Text(const char* first, const char* last, RealFault fault);

    // --- where the block under way ended --------------------------------
    // While a section's parse runs (olvex_grammar::walk_Ranges), the place
    // its scan has reached and the end of the range it walks. A block action
    // runs right after its block's rule has matched, so while it runs the
    // scan stands where the block ended. Parses inside an action nest.
    class ParsePosition {
    public:
        // `first`: where the top rule's try began, so that the blocks it has
        // read in full so far are [first, *scan).
        ParsePosition(const char* const* scan, const char* range_last, const char* first = nullptr);
        ~ParsePosition();
        ParsePosition(const ParsePosition&) = delete;
        ParsePosition& operator=(const ParsePosition&) = delete;

        const char* const* scan;
        const char* range_last;
        const char* first;

        // The text of the parses under way that their rules have read in
        // full so far (for each, the whole lines of [first, *scan)): a block
        // whose action ends the run was read by its grammar and counts as
        // accepted.
        static std::vector<TextRange> read_So_Far();

    private:
        const ParsePosition* outer_;
    };
    // For a block action that finds a field missing: where its block ended
    // early, at text of its range that is no block head (the fields after it
    // were not read, and the missing field may stand there), "<BLOCK> <id>
    // (<file> line <n>) ended at '<text>' on line <m>, which is no field of
    // <TYPE>: the fields after it were not read." (<TYPE> the type word of
    // its head line, else its keyword); where the text has a form the reader
    // knows to be written wrong (a list naming its block keyword at every
    // ID, the EAS values without commas, director DOFs in SPC-DIRECTION),
    // the line goes on naming the form it takes. "" outside a block action,
    // or where the block ended at the next block head or at the end of its
    // range.
    static std::string block_Stop_Line();
    // Whether the field `key` stands, as "key =", in the text of the block
    // of the running action after where it ended early (see
    // block_Stop_Line): that field was not read, and is not missing.
    static bool field_Unread_After_Stop(const std::string& key);
    // For a fatal error while a section's parse runs (a block's action
    // refusing it, or its grammar refusing a value): "The block refused is
    // <BLOCK> <id> (<file> line <n>).", the block the scan stands in and the
    // line of its head. "" outside a parse, or where `refusal` (the error
    // lines written) names a line of that file already.
    static std::string refused_Block_Line(const std::vector<std::string>& refusal);
    // What a section's hint sees of a block that ended early: the type word
    // of its head line (else its keyword), the field whose value the stop
    // interrupts ("" when the stop lies in no field's list text), the words
    // of that value before the stop and those of the stop's line from the
    // stop on (commas and white space parting them, up to a word with "="),
    // and the text the stop line quotes.
    struct StopForm {
        std::string type;
        std::string key;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::string stop_text;
    };
    // A hint of a section on a form of its blocks' fields: for the stop it
    // is shown, the form the field takes ("EAS takes its five values ..."),
    // or "" where it knows none. A section adds its hints when it reads; a
    // hint added again is kept once.
    using StopFormHint = std::string (*)(const StopForm& form);
    static void add_Stop_Form_Hint(StopFormHint hint);
    // Text helpers for such hints: whether a word is an integer's text (an
    // optional sign and digits), and words joined by ", ".
    static bool is_Integer_Word(const std::string& word);
    static std::string joined_Words(const std::vector<std::string>& words);

    // The registry's masterjobs, in registration order.
    static std::vector<ProblemBasis*> get_Masterjobs();
    // The registry of the run: the one given to the latest reader built.
    static GlobalObjectManager* get_Registry() { return registry_; }

    const std::vector<TextRange>& get_Mesh_Blocks() const { return mesh_blocks; }
    const std::vector<TextRange>& get_Remaining_Ranges() const { return remaining_ranges; }
    const std::vector<TextRange>& get_Parsed_Blocks() const { return parsed_blocks; }
    const char* get_Buffer() const { return buffer.data(); }
    std::size_t get_Buffer_Length() const { return buffer_length; }
    TextRange whole_Buffer() const { return TextRange{buffer.data(), buffer.data() + buffer_length}; }

protected:
    // Takes the text as the reader's buffer (a NUL is kept behind its end).
    void set_Buffer(std::string text);
    // Names the buffer's source for messages: its file name and, for each
    // line of the buffer in order, the file line it was taken from.
    void set_Source(std::string name, std::vector<int> line_numbers);
    // Opens the reader's file on `stream` (which stays open) and returns its
    // whole text; a file that cannot be opened ends the run with
    // "ERROR: in <caller>: the input file <name>" and "could not be opened!".
    static std::string open_And_Read(std::ifstream& stream, const std::string& file_name, const char* caller);
    // Ends the run on the first buffer line that holds a UTF-8 byte-order
    // mark (bytes EF BB BF: an editor's mark at a file's start, or inside a
    // file joined from two): no block accepts it, and a block it stands in
    // front of would not be read. The completeness check's lines for that
    // line come first, then the line naming the mark and its file line.
    // Call after set_Source, before any block is parsed.
    void refuse_Byte_Order_Mark() const;

    std::vector<TextRange> mesh_blocks;
    std::vector<TextRange> remaining_ranges;
    std::vector<TextRange> parsed_blocks;
    std::string buffer;  // the text, NUL-terminated through std::string
    std::size_t buffer_length;
    std::string source_name;             // the file the buffer was read from
    std::vector<int> source_lines;       // file line of each buffer line
    // Block heads not read where they stand, with the line saying why.
    std::vector<std::pair<const char*, std::string>> misplaced_blocks;

    static GlobalObjectManager* registry_;

private:
    // "Field '<name>' (<file> line <n>)" for the value starting at `first`:
    // the name is `field` where given, else the word before the value on its
    // line (see refuse_Integer_Text); "The value" when there is none.
    static std::string value_Place(const char* first, const char* field);
    // The line of describe_Cut_Element_Lines for the stretch that starts at
    // `first`, or "".
    std::string cut_Element_Line_Note(const char* first, const char* last) const;
    // The lines of the completeness check's report on an unparsed stretch.
    std::vector<std::string> unparsed_Lines(const char* first, const char* last) const;
    // The readers that exist, for where_Is.
    static std::vector<const InputBasis*> live_readers_;
};

// The empty operation that stands for sections a reader kind does not read.
inline void do_Nothing() {}

#endif
