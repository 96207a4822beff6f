// Every fatal error of src/ opens with its heading.
//
// A fatal error goes through OLVEX_FAIL (which writes the heading itself) or
// OLVEX_FAIL_LINES, whose first line is the heading "Error in <class>::<op>:"
// by convention. This scan reads every OLVEX_FAIL_LINES call of src/ whose
// first line is written out as text (a string literal, or the format or
// string built from one) and requires that text to begin with "Error in ".
// Calls whose first line comes from a variable or a helper are not judged
// here; the run tests check their messages.
//
// A few messages have fixed lines of their own that stand without the heading
// (a single line, or lines whose count and order are fixed); they are listed
// in kFixedLines, each with the number of calls that write it. (Fixed lines
// composed by a helper, which the scan does not judge, are checked by the
// tests of their messages.) Any other call
// without its heading fails the scan, and so does a listed place that is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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
    std::string first;    // the text of the first line (the format, for a format)
};

// The messages whose fixed first line stands without the heading: the file
// under src/, the text of the first line, and how many calls write it there.
struct FixedLines {
    const char* file;
    const char* first_line;
    int calls;
};
const FixedLines kFixedLines[] = {
    // The argument-count refusals of the program frame.
    {"Olvex.cpp", "ERROR: in Olvex::Olvex: Olvex++ has been started", 1},
    {"Olvex.cpp", "without any parameters (such as the name of the input file)!", 1},
    // The size and self checks of the matrix-vector product.
    {"math/global_mat_vec/GlobalVectorC.cpp",
     "GlobalVectorC::be_Product_Of, matrix and vector size do not fit together.", 1},
    {"math/global_mat_vec/GlobalVectorC.cpp", "GlobalVectorC::be_Product_Of, matrix and my size do not fit together.",
     1},
    {"math/global_mat_vec/GlobalVectorC.cpp", "GlobalVectorC::be_Product_Of, operation with myself detected.", 1},
    // Simultaneous eigenvalue analysis without an eigen solver.
    {"control/analysis/sta_geo_nonlin/AnalysisStaGeoNonLin.cpp",
     "AnalysisStaGeoNonLin::AnalysisStaGeoNonLin: No Eigensolver specified for", 1},
    // A GEODESIC_LINES value other than 0 or 1.
    {"control/analysis/formfinding/AnalysisFormfinding.cpp", "Parameter GEODESIC_LINES in inputfile is equal to %i", 1},
    // The shell8 displacement derivative with a zero step.
    {"fem_kernel/elements/shell8/ElementShell8_derivs.cpp",
     "ElementShell8::comp_Nln_Stiff_Displ_Deriv: analytical derivative not", 1},
    // The one-line refusal of the NURBS shell's integration rule.
    {"fem_kernel/elements/shell_NURBS_KL/ElementShell_NURBS_KL.cpp",
     "Function get_IntRule() is not yet defined for this element type!", 1},
    // The hexahedron's snow load (its pressure refusal opens with "Error in").
    {"fem_kernel/elements/3d_solid_1/ElementSolidHexa1.cpp",
     "calc_Load_Snow: Function for element 'HEXA' not yet implemented.", 1},
    // OPT-LINKFUNC: BOUNDARY_RADIUS repeated, a flag not valid or repeated,
    // and a repeated ID.
    {"input/olvex/InputOlvex_OptControl.cpp", "Parameter 'BOUNDARY_RADIUS' defined multiple times.", 1},
    {"input/olvex/InputOlvex_OptControl.cpp", "Parameter '", 2},
    {"input/olvex/InputOlvex_OptControl.cpp", "InputOlvex::set_circ_linkfunc, check input data for ", 1},
    // A membrane of other than three or four nodes (six lines).
    {"fem_kernel/elements/membrane1/ElementMembrane1.cpp", "error in Membrane Element with ID %i", 1},
    // The temperature loads of membrane, truss and quad (two lines each).
    {"fem_kernel/elements/membrane1/ElementMembrane1.cpp", "ElementMembrane1::calc_Load_Temperature:", 1},
    {"fem_kernel/elements/truss1/ElementTruss1.cpp", "ElementTruss1::calc_Load_Temperature:", 1},
    {"fem_kernel/elements/quad1/ElementQuad1.cpp", "ElementQuad1::calc_Load_Temperature:", 1},
    // The quad's mass matrices and its element results (one line each).
    {"fem_kernel/elements/quad1/ElementQuad1.cpp", "is not yet defined for this special element!", 1},
    {"fem_kernel/elements/quad1/ElementQuad1.cpp",
     "Function get_Element_Results is not yet implemented for quad element!", 1},
    // A hexahedron face asked for by two positions that span no face.
    {"fem_kernel/elements/3d_solid_1/ElementSolidHexa1.cpp", "ElementSolidHexa1::get_nodes_of_element_surface:", 1},
    // More eigen modes than the result keys hold (three lines).
    {"control/analysis/eigenvalue/AnalysisEigenvalue.cpp", "AnalysisEigenvalue::solve4Comp_Case:", 1},
    // Gradient operations that a response does not offer.
    {"optimization/response_function/OptRespFuncMass.cpp",
     "OptRespFuncMass::comp_Gradients_Global_FD, not implemented yet! Exit!", 1},
    {"optimization/response_function/OptRespFuncLinBucklKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Global_FD, not implemented yet! Exit!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyNonLin.cpp",
     "OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Semi_Analytic_NodeLoad,", 1},
    // The stubs of the gradient operations that a response does not offer:
    // the stub's message and "Exit!" (two lines each).
    {"optimization/response_function/OptRespFuncDispLin.cpp",
     "OptRespFuncDispLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncDispLin.cpp",
     "OptRespFuncDispLin::comp_Gradients_Direct_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncDispLin.cpp",
     "OptRespFuncDispLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", 1},
    {"optimization/response_function/OptRespFuncDispNln.cpp",
     "OptRespFuncDispNln::comp_Gradients_Adjoint_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncDispNln.cpp",
     "OptRespFuncDispNln::comp_Gradients_Direct_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncDispNln.cpp",
     "OptRespFuncDispNln::comp_Gradients_Direct_Semi_Analytic, not impl.!", 1},
    {"optimization/response_function/OptRespFuncEigenFreqKS.cpp",
     "OptRespFuncEigenFreqKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncEigenFreqKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncEigenFreqKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncEigenvalue.cpp",
     "OptRespFuncEigenvalue::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncEigenvalue.cpp",
     "OptRespFuncEigenvalue::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncEigenvalue.cpp",
     "OptRespFuncEigenvalue::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncLinBucklKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncLinBucklKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncLinBucklKS.cpp",
     "OptRespFuncLinBucklKS::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncMass.cpp",
     "OptRespFuncMass::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncMass.cpp",
     "OptRespFuncMass::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncMass.cpp",
     "OptRespFuncMass::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyDynLin.cpp",
     "OptRespFuncStrainEnergyDynLin::comp_Gradients_Global_FD, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyDynLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyDynLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyDynLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Direct_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyLin.cpp",
     "OptRespFuncStrainEnergy::comp_Gradients_Direct_Semi_Analytic, not implemented!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyNonLin.cpp",
     "OptRespFuncStrainEnergyNonLin::comp_Gradients_Adjoint_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyNonLin.cpp",
     "OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Analytic, not impl. yet!", 1},
    {"optimization/response_function/OptRespFuncStrainEnergyNonLin.cpp",
     "OptRespFuncStrainEnergyNonLin::comp_Gradients_Direct_Semi_Analytic, not impl.!", 1},
    {"optimization/response_function/OptRespFuncStressStatic.cpp",
     "OptRespFuncStress::comp_Gradients_Adjoint_Analytic, not implemented yet!", 1},
    {"optimization/response_function/OptRespFuncStressStatic.cpp",
     "OptRespFuncStress::comp_Gradients_Direct_Analytic, not implemented!", 1},
    // A repeated ND-SET or EL-SET and a repeated PC-OUT (their fixed lines,
    // then the line naming both blocks), an EL-SET without nodes or parts,
    // an element surface whose two lists differ in length, and a NURBS setup
    // of a kind the reader does not know (two lines each).
    {"input/olvex/InputOlvex_Sets.cpp", "InputOlvex::set_elements2set, check input data for ", 1},
    {"input/olvex/InputOlvex_Contact.cpp", "InputOlvex::set_element_surface: Number of elements and number of ", 1},
    {"input/olvex/InputOlvex_Nurbs.cpp", "NURBS parameter are not recognized!", 1},
    // RHO not positive in the eigenfrequency aggregate (two lines).
    {"optimization/response_function/OptRespFuncEigenFreqKS.cpp", "OptRespFuncEigenFreqKS::OptRespFuncEigenFreqKS:", 1},
    // ABS_LIMIT and REL_LIMIT in one response block (two lines).
    {"input/olvex/InputOlvex_OptResponse.cpp", "Both ABS_LIMIT and REL_LIMIT given in 'OPT-RESPONSE_FCT %i' !",
     1},
    // An input file that cannot be opened, and no input file name.
    {"input/InputBasis.cpp", "ERROR: in %s: the input file %s", 1},
    {"input/InputControl.cpp", "ERROR: in InputControl::InputControl:", 1},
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
    verdict.first = first;
    return verdict;
}

struct ScanResult {
    int judged = 0;
    std::vector<std::string> bare;  // "<name>:<line>: <first characters>"
    std::map<std::pair<std::string, std::string>, int> fixed;  // (name, first line) -> calls
};

bool is_Fixed_Place(const std::string& name, const std::string& first) {
    for (const FixedLines& f : kFixedLines)
        if (name == f.file && first == f.first_line) return true;
    return false;
}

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
        if (is_Fixed_Place(name, verdict.first)) {
            ++result.fixed[{name, verdict.first}];
            continue;
        }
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

    // A listed fixed text passes in its own file only.
    const std::string fixed = "void f() { OLVEX_FAIL_LINES(\"Parameter 'BOUNDARY_RADIUS' defined multiple times.\"); }\n";
    ScanResult own, other;
    scan_Text("input/olvex/InputOlvex_OptControl.cpp", fixed, own);
    scan_Text("input/olvex/InputOlvex_Output.cpp", fixed, other);
    EXPECT_TRUE(own.bare.empty());
    EXPECT_EQ(own.fixed.size(), 1u);
    EXPECT_EQ(other.bare.size(), 1u);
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
    // Every listed place is still there, with its number of calls.
    for (const FixedLines& f : kFixedLines) {
        const auto it = result.fixed.find({f.file, f.first_line});
        EXPECT_EQ(it == result.fixed.end() ? 0 : it->second, f.calls) << f.file << ": \"" << f.first_line << "\"";
    }
}

}  // namespace
