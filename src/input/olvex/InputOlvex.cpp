/*
 * Turns an input file into a comment-free text buffer ready for the section grammars and holds the
 * static maps that all readers share. The constructor loads the file, rejects text reported as
 * incomplete, strips comments, checks the block IDs and then locates the node and element blocks.
 * Positions in the stripped buffer no longer match the file, so a table of original line numbers
 * travels with it for error messages. Problems found on the way end in a failure report, so later
 * steps can rely on the earlier checks.
 */
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <cstdlib>
#include <cstring>

// Each map is a heap object bound to a static reference, so no destructor runs for it at program
// exit and code running during static destruction can still use it. The maps exist once per
// program, not once per reader: entries stay when a reader is destroyed, and a second reader sees
// them.
std::map<int, OutputBasis*>& InputOlvex::Output_Map = *new std::map<int, OutputBasis*>;
std::map<int, MaterialBasis*>& InputOlvex::Material_Map = *new std::map<int, MaterialBasis*>;
std::map<int, int>& InputOlvex::PropertyMaterial_Map = *new std::map<int, int>;
std::map<int, PropertyMembrane1*>& InputOlvex::MembraneProperty_Map = *new std::map<int, PropertyMembrane1*>;
std::map<int, PropertyShell8*>& InputOlvex::Shell8Property_Map = *new std::map<int, PropertyShell8*>;
std::map<int, PropertyShell_NURBS_KL*>& InputOlvex::NurbsKLProperty_Map = *new std::map<int, PropertyShell_NURBS_KL*>;
std::map<int, Domain*>& InputOlvex::Domain_Map = *new std::map<int, Domain*>;
std::map<int, MeshSet*>& InputOlvex::ElementSet_Map = *new std::map<int, MeshSet*>;
std::map<int, MeshSet*>& InputOlvex::NodeSet_Map = *new std::map<int, MeshSet*>;
std::map<int, LoadCurveBasis*>& InputOlvex::LoadCurve_Map = *new std::map<int, LoadCurveBasis*>;
std::map<int, NodeLoad*>& InputOlvex::NodeLoad_Map = *new std::map<int, NodeLoad*>;
std::map<int, CompCase*>& InputOlvex::CompCase_Map = *new std::map<int, CompCase*>;
std::map<int, AnalysisBasis*>& InputOlvex::Analysis_Map = *new std::map<int, AnalysisBasis*>;
std::map<int, ModelOrderReductionBasis*>& InputOlvex::ReducedModel_Map = *new std::map<int, ModelOrderReductionBasis*>;
std::map<int, Chamber*>& InputOlvex::Chamber_Map = *new std::map<int, Chamber*>;
std::map<int, MeshRegularBasis*>& InputOlvex::MeshRegularization_Map = *new std::map<int, MeshRegularBasis*>;
std::map<int, Interface*>& InputOlvex::Interface_Map = *new std::map<int, Interface*>;
// The map owns the vectors but not the CtrlPt objects: erasing an entry drops the pointers without
// deleting what they point to.
std::map<int, std::vector<CtrlPt*>>& InputOlvex::CtrlPt_Map = *new std::map<int, std::vector<CtrlPt*>>;
std::map<int, std::vector<std::vector<int>>>& InputOlvex::CtrlNet_Map =
    *new std::map<int, std::vector<std::vector<int>>>;
std::map<int, std::vector<std::vector<double>>>& InputOlvex::NurbsSetup_Knot_Map =
    *new std::map<int, std::vector<std::vector<double>>>;
std::map<int, std::vector<std::vector<int>>>& InputOlvex::NurbsSetup_Degree_Map =
    *new std::map<int, std::vector<std::vector<int>>>;
std::map<int, Nurbs1D*>& InputOlvex::Nurbs1D_Map = *new std::map<int, Nurbs1D*>;
std::map<int, Nurbs2D*>& InputOlvex::Nurbs2D_Map = *new std::map<int, Nurbs2D*>;
std::map<int, std::vector<double>>& InputOlvex::DesignNode_Map = *new std::map<int, std::vector<double>>;
std::map<int, DesignElement2D*>& InputOlvex::DesignElement_Map = *new std::map<int, DesignElement2D*>;
std::map<int, DesignSupport*>& InputOlvex::DesignSupport_Map = *new std::map<int, DesignSupport*>;
std::map<int, DesignLoad*>& InputOlvex::DesignLoad_Map = *new std::map<int, DesignLoad*>;
std::map<int, std::vector<InputOlvex::Naming>>& InputOlvex::PartNaming_Map =
    *new std::map<int, std::vector<InputOlvex::Naming>>;
std::map<int, std::vector<InputOlvex::Naming>>& InputOlvex::PropertyNaming_Map =
    *new std::map<int, std::vector<InputOlvex::Naming>>;

InputOlvex::InputOlvex(GlobalObjectManager* registry, std::string name)
    : InputBasis(registry), file_name(std::move(name)) {
    model_input::install_Registry_Notes();
    const std::string text = open_And_Read(input_file, file_name, "InputOlvex::InputOlvex");
    // An empty result means the text may be used; otherwise the returned lines are themselves the
    // error message.
    const olvex_log::Lines cut_short = RestartFile::check_Complete(text, file_name, "InputOlvex::InputOlvex");
    if (!cut_short.empty()) OLVEX_FAIL_LINES(cut_short);
    std::vector<int> file_lines;
    // Stripping drops whole lines, so file_lines is filled here and handed on to set_Source, which
    // needs it to name lines of the file rather than of the buffer.
    set_Buffer(strip_Comments(text, &file_lines));
    set_Source(file_name, std::move(file_lines));
    refuse_Byte_Order_Mark();
    // Reads the buffer and asks for file line numbers, so it has to come after set_Buffer and
    // set_Source.
    check_Block_Ids();

    // Find the node and element blocks; every other section searches the rest.
    read_Nodes(true);
    read_Elements(true);
    comp_Remaining_Ranges();
}

InputOlvex::~InputOlvex() { input_file.close(); }

// Repeats the pre-scan that ends the constructor. The remaining ranges are computed last because
// they depend on the blocks both reads have found.
void InputOlvex::locate_Mesh_Blocks() {
    mesh_blocks.clear();  // a second pre-scan must not list the blocks twice
    read_Nodes(true);
    read_Elements(true);
    comp_Remaining_Ranges();
}

// Cuts each line at its first "!" and ends it with "\n", whatever line end it had. Entry k of
// file_lines is the 1-based file line of output line k, counted from 0: "A\r\n!x\r\nB !y" becomes
// "A\nB \n" with the entries 1 and 3.
std::string InputOlvex::strip_Comments(const std::string& text, std::vector<int>* file_lines) {
    std::string out;
    // The one extra character is for a last line without a line end, which gains a "\n".
    out.reserve(text.size() + 1);
    const char* p = text.data();
    const char* end = p + text.size();
    int line = 0;
    while (p < end) {
        ++line;
        const char* eol = p;
        while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
        const char* bang = static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(eol - p)));
        // Only a line with "!" in its first column vanishes. An empty line gives a null bang and
        // is kept, and a line with blanks before the "!" stays as a blank line.
        if (bang != p) {
            out.append(p, bang ? bang : eol);
            out += '\n';
            if (file_lines) file_lines->push_back(line);
        }
        // "\r\n" counts as one line end; taken as two, it would add an empty line and shift all
        // later line numbers.
        if (eol < end) eol += (*eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1;
        p = eol;
    }
    return out;
}

// Ends the run at the first line that starts with a joined block keyword and a negative or zero
// ID. References such as "MAT = EL-MAT 0" are passed over, because "MAT" has no "-" part.
// Splitting at "\n" alone is enough, since strip_Comments writes no other line end.
void InputOlvex::check_Block_Ids() const {
    const char* p = get_Buffer();
    const char* const end = p + get_Buffer_Length();
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (p < end) {
        const char* const line = p;
        const char* eol = p;
        while (eol < end && *eol != '\n') ++eol;
        // A block keyword: upper-case words joined by "-" ("EL-PROP",
        // "BC-DIRICHLET"), then blanks and the block's ID.
        const char* q = line;
        while (q < eol && (*q == ' ' || *q == '\t')) ++q;
        const char* const keyword = q;
        while (q < eol && upper(*q)) ++q;
        bool joined = false;
        // A "-" joins only when an upper-case letter follows, so the sign or digits of an ID are
        // not drawn into the keyword.
        while (q < eol && *q == '-' && q + 1 < eol && upper(q[1])) {
            joined = true;
            ++q;
            while (q < eol && (upper(*q) || digit(*q) || *q == '_')) ++q;
        }
        const char* const keyword_end = q;
        const char* const gap = q;
        while (q < eol && (*q == ' ' || *q == '\t')) ++q;
        if (joined && q > gap && q < eol) {
            const char* const number = q;
            if (*q == '-' || *q == '+') ++q;
            const char* const digits = q;
            while (q < eol && digit(*q)) ++q;
            // The digits must end cleanly to count as an ID: "EL-MAT 0.5" stops at the point and
            // is not judged here.
            const bool ends = q == eol || *q == ' ' || *q == '\t' || *q == ':' || *q == '\r';
            const std::string name(keyword, keyword_end);
            // A part may be 0 (GiD has a colour for part 0); in every other
            // kind 0 stands for an ID not given, or for the program's own
            // objects (the constant load curve, internal analyses).
            const bool zero_allowed = name == "EL-PART";
            // The sign is tested by itself, so "-0" is refused too, even for EL-PART, while
            // "EL-PART 0" passes. A number too large for strtoll saturates to a nonzero value and
            // is not refused here.
            if (q > digits && ends &&
                (*number == '-' || (!zero_allowed && std::strtoll(digits, nullptr, 10) == 0))) {
                const std::string id(number, q);
                OLVEX_FAIL_LINES(
                    "Error in InputOlvex::InputOlvex:",
                    olvex_log::format("%s ID %s is not valid: IDs start at 1 (block \"%s %s\" in %s line %d). Exit!",
                                      name.c_str(), id.c_str(), name.c_str(), id.c_str(), file_name.c_str(),
                                      file_Line_Of(line)));
            }
        }
        p = eol < end ? eol + 1 : end;
    }
}
