// Grammar and actions of the material blocks "EL-MAT".
//
//   EL-MAT 1 : LIN_ELAST_ISOTROPIC
//     EMOD = 210000.0  NUE = 0.3
//     DENS = 7.85e-9
//   EL-MAT 2 : MULTI_LIN_ELAST_ISOTROPIC
//     NUE = 0.3  DENS = 1.0
//     STRESS-STRAIN_CURVE
//     POINT 1 STRESS = 0.0  STRAIN = 0.0
//     POINT 2 STRESS = 2.1  STRAIN = 0.01
//
// The header (block keyword, ID, ":" and the type word, the ":" possibly on
// the next line) is followed by the fields of the type, "KEYWORD = value", in
// any order and on any lines. A block ends before the first text that starts
// no field of its type. Each type has its own tables, so the counts of one
// type never reach the action of another. Consecutive blocks form one parsed
// range.

#include "input/olvex/FieldGrammar.h"
#include "input/olvex/InputOlvex.h"
#include "input/olvex/ModelInputCommon.h"

#include "control/GlobalObjectManager.h"
#include "fem_kernel/material/linear_elastic/MatLinElastIsotropic.h"
#include "fem_kernel/material/linear_elastic/MatLinElastOrthotropic.h"
#include "fem_kernel/material/linear_elastic/multilinear/MatMultiLinElastIsotropic.h"
#include "fem_kernel/material/linear_inelastic/elastoplastic/MatElastoplasticIsotropic.h"
#include "fem_kernel/material/nonlinear/elastic/hyperelasticity/MatNonLinHyperElastStVenKirIso.h"
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs1D.h"
#include "fem_kernel/material/nonlinear/elastic/response_surface/MatNonLinElastNurbs2D.h"
#include "math/NURBS_Toolbox/Nurbs1D.h"
#include "math/NURBS_Toolbox/Nurbs2D.h"
#include "output/LogSinks.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace olvex_grammar;
using model_input::compulsory;
using model_input::optional;

// The block actions of this section (named in InputOlvex.h).
// One EL-MAT block of the action's type from that type's own tables; the material goes to Material_Map
// (the linear isotropic one also into the registry).
struct InputOlvex::set_Material_Lin_isotrop {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Material_Lin_orthotrop {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Material_Elastoplastic_isotrop {
    KeywordTables* tables;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Material_Hyper_Elast {
    KeywordTables* tables;   // ints, doubles
    int* hyperelastic_kind;  // 0: St. Venant-Kirchhoff
    void operator()(const char* first, const char* last) const;
};

// NON_LIN_ELAST_NURBS_1D (kind 0) and _2D (kind 1): builds the
// response-surface material on the named NURBS_TOP curve and surfaces
// and writes their plot scripts; a name that no topology of that
// dimension built ends the run.
struct InputOlvex::set_Material_RS_Nurbs {
    KeywordTables* tables;  // ints, doubles
    int* kind;
    void operator()(const char* first, const char* last) const;
};

struct InputOlvex::set_Material_Multi_Lin_isotrop {
    KeywordTables* tables;          // ints, doubles, strings
    std::vector<double>* stresses;  // the POINT lines, in input order
    std::vector<double>* strains;
    void operator()(const char* first, const char* last) const;
};

namespace {

// How a material uses a modulus: where it divides by it, 0 is refused too.
enum class ZeroModulus { Accepted, Divides };

// Moduli whose products would overflow or underflow (see magnitude_Fault),
// and negative moduli: no structure has them, and a negative stiffness turns
// every displacement around. A modulus of 0 stays accepted where nothing
// divides by it (form finding and prestress-only models need no stiffness).
// `block_first` is where the material block starts, named in the message.
void check_Modulus(const char* heading, int id, const char* key, double value, const char* block_first,
                   ZeroModulus zero = ZeroModulus::Accepted) {
    const std::string what = std::string("Material ") + std::to_string(id) + ": " + key;
    const std::string fault = model_input::magnitude_Fault(what, value, true);
    if (!fault.empty()) OLVEX_FAIL_LINES(heading, fault + " Exit!");
    if (value < 0.0)
        OLVEX_FAIL_LINES(heading, what + " = " + olvex_log::format("%g", value) +
                                      " is negative: a modulus must not be negative" +
                                      model_input::place_Note(block_first) + "! Exit!");
    if (value == 0.0 && zero == ZeroModulus::Divides)
        OLVEX_FAIL_LINES(heading, what + " = 0 is not valid: this material divides by " + key +
                                      ", it must be greater than 0" + model_input::place_Note(block_first) + "! Exit!");
}

// Poisson's ratio of an isotropic material: at or below -1 the shear
// modulus is not positive, at or above 1 the plane-stress matrix is not;
// solid, shell8 and plane-strain elements check the tighter 0.5 when they
// are built.
void check_Poisson_Ratio(const char* heading, int id, double nue) {
    if (!(nue > -1.0 && nue < 1.0)) {
        char value[32];
        std::snprintf(value, sizeof value, "%.10g", nue);
        OLVEX_FAIL_LINES(heading, "Material " + std::to_string(id) + ": NUE = " + value +
                                      " is outside -1 < NUE < 1, where the elastic matrix is positive definite! Exit!");
    }
}

// The compulsory elastic constants of an isotropic material, each checked as
// it is read: EMOD, NUE, then DENS.
struct IsotropicConstants {
    double emod, nue, dens;
};
IsotropicConstants isotropic_Constants(const char* heading, int id, DoubleTable& doubles, const char* block_first,
                                       ZeroModulus zero_emod) {
    const double emod = compulsory(heading, doubles, "EMOD");
    check_Modulus(heading, id, "EMOD", emod, block_first, zero_emod);
    const double nue = compulsory(heading, doubles, "NUE");
    check_Poisson_Ratio(heading, id, nue);
    return {emod, nue, compulsory(heading, doubles, "DENS")};
}

}  // namespace

namespace {

// Constants the grammar assigns (the assign actor keeps a reference).
const int kZero = 0;
const int kOne = 1;

VRule real_Field(const char* keyword, KeywordTables& t) { return olvex_grammar::real_Field(keyword, t.doubles); }
VRule int_Field(const char* keyword, KeywordTables& t) { return olvex_grammar::int_Field(keyword, t.ints); }
VRule nurbs_Field(const char* keyword, KeywordTables& t) { return reference_Field(keyword, "NURBS_TOP", t.ints); }
VRule header(const VRule& lead, KeywordTables& t) { return typed_Header(lead, "EL-MAT", t.ints); }

}  // namespace

void InputOlvex::read_Materials() {
    KeywordTables iso, hooke, nurbs, ortho, hyper, multi, plastic;
    int nurbs_dimension = 0;
    int hyperelastic_kind = 0;
    std::vector<double> stresses, strains;

    const VRule ws = white_space();
    const VRule bl = blanks();

    // LIN_ELAST_ISOTROPIC
    set_Material_Lin_isotrop iso_action{&iso};
    VRule iso_block =
        (header(ws, iso) >> sp::str_p("LIN_ELAST_ISOTROPIC") >> white_space() >>
         +any_Of({real_Field("EMOD", iso), real_Field("ALPHAT", iso), real_Field("DENS", iso),
                  real_Field("NUE", iso), real_Field("XSI", iso)}) >>
         white_space())[iso_action];

    // NONLIN_HOOKE: read, builds nothing.
    VRule hooke_block = header(bl, hooke) >> sp::str_p("NONLIN_HOOKE") >> white_space() >>
                        +any_Of({real_Field("EMOD", hooke), real_Field("ALPHAT", hooke), real_Field("DENS", hooke),
                                 real_Field("NUE", hooke)});

    // NON_LIN_ELAST_NURBS_1D and _2D: response-surface materials.
    set_Material_RS_Nurbs nurbs_action{&nurbs, &nurbs_dimension};
    VRule nurbs_common = any_Of({real_Field("DENS", nurbs), int_Field("ITMAX", nurbs), real_Field("ITEPS", nurbs),
                                 int_Field("NGUESS", nurbs), int_Field("DISC", nurbs)});
    VRule nurbs1_block =
        (header(ws, nurbs) >> sp::str_p("NON_LIN_ELAST_NURBS_1D")[sp::assign_a(nurbs_dimension, kZero)] >>
         white_space() >> +(nurbs_Field("S-E-Rel", nurbs) | nurbs_common) >> white_space())[nurbs_action];
    VRule nurbs2_block =
        (header(ws, nurbs) >> sp::str_p("NON_LIN_ELAST_NURBS_2D")[sp::assign_a(nurbs_dimension, kOne)] >>
         white_space() >>
         +(nurbs_Field("S11-E11-E22-Rel", nurbs) | nurbs_Field("S22-E11-E22-Rel", nurbs) |
           nurbs_Field("S12-E12-Rel", nurbs) | nurbs_common) >>
         white_space())[nurbs_action];

    // LIN_ELAST_ORTHOTROPIC
    set_Material_Lin_orthotrop ortho_action{&ortho};
    VRule ortho_block = (header(ws, ortho) >> sp::str_p("LIN_ELAST_ORTHOTROPIC") >> white_space() >>
                         +any_Of({real_Field("EK", ortho), real_Field("ES", ortho), real_Field("DENS", ortho),
                                  real_Field("NUEKS", ortho), real_Field("G", ortho)}) >>
                         white_space())[ortho_action];

    // ST_VENANT_KIRCHHOFF_ISOTROPIC. Its action tests the ID count, so the
    // count starts afresh with every block this rule is tried on: otherwise
    // the blocks of the types tried after it would raise it too.
    IntTable::Entry& hyper_id = hyper.ints["ID"];
    set_Material_Hyper_Elast hyper_action{&hyper, &hyperelastic_kind};
    VRule hyper_block =
        (sp::eps_p[sp::assign_a(hyper_id.count, kZero)] >> header(ws, hyper) >>
         sp::str_p("ST_VENANT_KIRCHHOFF_ISOTROPIC")[sp::assign_a(hyperelastic_kind, kZero)] >> white_space() >>
         +any_Of({real_Field("EMOD", hyper), real_Field("DENS", hyper), real_Field("NUE", hyper)}) >>
         white_space())[hyper_action];

    // MULTI_LIN_ELAST_ISOTROPIC with its POINT lines.
    set_Material_Multi_Lin_isotrop multi_action{&multi, &stresses, &strains};
    VRule point_line = blanks() >> sp::str_p("POINT") >> blanks() >> named(integer(), multi.ints["POINT"]) >>
                       blanks() >> sp::str_p("STRESS") >> blanks() >> sp::ch_p('=') >> blanks() >>
                       real(then_Before("STRAIN"))[sp::push_back_a(stresses)] >> blanks() >> sp::str_p("STRAIN") >>
                       blanks() >> sp::ch_p('=') >> blanks() >> real(then_Line_End)[sp::push_back_a(strains)] >>
                       blanks() >> line_end();
    VRule curve_keyword = blanks() >> sp::str_p("STRESS-STRAIN_CURVE") >> white_space();
    VRule multi_block = (header(ws, multi) >> sp::str_p("MULTI_LIN_ELAST_ISOTROPIC") >> white_space() >>
                         +any_Of({real_Field("ALPHAT", multi), real_Field("DENS", multi), real_Field("NUE", multi),
                                  real_Field("XSI", multi), point_line, curve_keyword}) >>
                         white_space())[multi_action];

    // ELASTOPLASTIC_ISOTROPIC
    set_Material_Elastoplastic_isotrop plastic_action{&plastic};
    VRule criteria = field("YIELD_CRITERIA", named(sp::str_p("VON_MISES"), plastic.strings["YIELD_CRITERIA"]));
    VRule plastic_block =
        (header(ws, plastic) >> sp::str_p("ELASTOPLASTIC_ISOTROPIC") >> white_space() >>
         +any_Of({real_Field("EMOD", plastic), real_Field("ALPHAT", plastic), real_Field("DENS", plastic),
                  real_Field("NUE", plastic), real_Field("XSI", plastic), real_Field("YIELD_STRESS", plastic), criteria,
                  real_Field("KMOD", plastic), real_Field("HMOD", plastic), real_Field("EXPONENT", plastic)}) >>
         white_space())[plastic_action];

    VRule top = +(iso_block | hooke_block | nurbs1_block | nurbs2_block | ortho_block | hyper_block | multi_block |
                  plastic_block);

    record_Blocks(this, remaining_ranges, top);
}

namespace {
// Keeps the material of an EL-MAT block in Material_Map under its ID. A later
// block of the ID replaces an earlier one there (elements read afterwards use
// it), with a warning that names both blocks.
void keep_Material(int id, MaterialBasis* material, const char* first, const char* action, const char* type) {
    model_input::warn_Replaced_Block(action, InputOlvex::Material_Map, id, "EL-MAT", first);
    model_input::note_Block(material, first, "EL-MAT", "block", type);
    InputOlvex::Material_Map[id] = material;
}
}  // namespace

namespace {
// XSI divides the transverse shear stiffness of SHELL8. Below 2^-52 it is
// refused; far below 1 the shear is rigid for every practical purpose, so a
// smaller XSI changes no result and only costs the equations their digits
// (the solve then ends as a mechanism, or an iterative solver returns a wrong
// result): warned below 1e-3.
void check_Shear_Correction(const char* heading, int id, double xsi, const char* first) {
    const std::string value = model_input::read_Back_Text(xsi);
    const std::string block = "EL-MAT " + std::to_string(id) + model_input::place_Note(first);
    if (xsi < 2.220446049250313e-16)
        OLVEX_FAIL_LINES(heading, "Parameter 'XSI' equals zero not valid!",
                         "XSI = " + value + " of " + block +
                             (xsi > 0.0 ? " is below 2.220446049250313e-16." : " is not positive."));
    if (xsi < 1e-3) {
        rWarning("Warning in InputOlvex::set_Material_Lin_isotrop:");
        rWarning("%s", (block + ": XSI = " + value + " divides the transverse shear stiffness of SHELL8 by " + value +
                        "; below about 1e-3 this changes no result and ill-conditions the equations (1 to 1.2 is "
                        "usual).")
                           .c_str());
    }
}
}  // namespace

void InputOlvex::set_Material_Lin_isotrop::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Material_Lin_isotrop:";
    const int id = tables->ints.value("ID");
    const auto [emod, nue, dens] = isotropic_Constants(heading, id, tables->doubles, first, ZeroModulus::Accepted);
    const double alphat = optional(heading, tables->doubles, "ALPHAT", 0.0);
    const double xsi = optional(heading, tables->doubles, "XSI", 1.0);
    check_Shear_Correction(heading, id, xsi, first);

    MatLinElastIsotropic* material = new MatLinElastIsotropic(id, emod, nue, dens, alphat, xsi);
    model_input::note_Block(material, first, "EL-MAT", "block", "LIN_ELAST_ISOTROPIC");
    InputBasis::get_Registry()->add_Material(material, true);
    keep_Material(id, material, first, "InputOlvex::set_Material_Lin_isotrop", "LIN_ELAST_ISOTROPIC");

    tables->reset();
}

void InputOlvex::set_Material_Lin_orthotrop::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Material_Lin_orthotrop:";
    const int id = tables->ints.value("ID");
    // The plane-stress matrix divides by ES (NUEKS^2 EK / ES); the material
    // itself also refuses EK = 0.
    const double ek = compulsory(heading, tables->doubles, "EK");
    check_Modulus(heading, id, "EK", ek, first);
    const double nueks = compulsory(heading, tables->doubles, "NUEKS");
    const double dens = compulsory(heading, tables->doubles, "DENS");
    const double es = compulsory(heading, tables->doubles, "ES");
    check_Modulus(heading, id, "ES", es, first, ZeroModulus::Divides);
    const double g = compulsory(heading, tables->doubles, "G");
    check_Modulus(heading, id, "G", g, first);

    keep_Material(id, new MatLinElastOrthotropic(id, ek, es, nueks, dens, g), first, "InputOlvex::set_Material_Lin_orthotrop",
                  "LIN_ELAST_ORTHOTROPIC");

    tables->reset();
}

void InputOlvex::set_Material_Hyper_Elast::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Material_Hyper_Elast:";
    const int id = compulsory(heading, tables->ints, "ID");
    // The plane-stress and one-dimensional tangents condense the elasticity
    // tensor, dividing by entries proportional to EMOD.
    const double emod = compulsory(heading, tables->doubles, "EMOD");
    check_Modulus(heading, id, "EMOD", emod, first, ZeroModulus::Divides);
    const double nue = compulsory(heading, tables->doubles, "NUE");
    const double dens = compulsory(heading, tables->doubles, "DENS");
    // Kind 0 is the only hyperelastic kind the grammar knows.
    keep_Material(id, new MatNonLinHyperElastStVenKirIso(id, emod, nue, dens), first, "InputOlvex::set_Material_Hyper_Elast",
                  "ST_VENANT_KIRCHHOFF_ISOTROPIC");
    rDebug("MatNonLinHyperElast: St Venant-Kirchhoff material has been created");

    reset_Int_Table(tables->ints);
    reset_Double_Table(tables->doubles);
}

void InputOlvex::set_Material_Elastoplastic_isotrop::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Material_Elastoplastic_isotrop:";
    const int id = tables->ints.value("ID");
    // The return mapping scales the strains by the yield radius over EMOD.
    const auto [emod, nue, dens] = isotropic_Constants(heading, id, tables->doubles, first, ZeroModulus::Divides);
    const std::string criteria = compulsory(heading, tables->strings, "YIELD_CRITERIA");
    const double yield_stress = compulsory(heading, tables->doubles, "YIELD_STRESS");
    const double alphat = optional(heading, tables->doubles, "ALPHAT", 0.0);
    const double xsi = optional(heading, tables->doubles, "XSI", 1.0);
    // A repeated hardening parameter is a count error like any other.
    const double kmod = optional(heading, tables->doubles, "KMOD", 0.0);
    const double exponent = optional(heading, tables->doubles, "EXPONENT", 1.0);
    const double hmod = optional(heading, tables->doubles, "HMOD", 0.0);

    keep_Material(id, new MatElastoplasticIsotropic(id, emod, nue, dens, alphat, xsi, yield_stress, kmod, hmod,
                                                     criteria, exponent), first, "InputOlvex::set_Material_Elastoplastic_isotrop",
                  "ELASTOPLASTIC_ISOTROPIC");

    tables->reset();
}

void InputOlvex::set_Material_Multi_Lin_isotrop::operator()(const char* first, const char*) const {
    const char* heading = "Error in InputOlvex::set_Material_Multi_Lin_isotrop:";
    const int id = tables->ints.value("ID");
    const double nue = compulsory(heading, tables->doubles, "NUE");
    check_Poisson_Ratio(heading, id, nue);
    const double dens = compulsory(heading, tables->doubles, "DENS");

    // The initial modulus needs two points of different strain; a POINT line
    // that broke off after its stress leaves the lists out of step.
    if (stresses->size() != strains->size())
        OLVEX_FAIL_LINES(heading, "Material " + std::to_string(id) + ": a POINT line is incomplete (" +
                                      std::to_string(stresses->size()) + " stresses, " +
                                      std::to_string(strains->size()) + " strains)! Exit!");
    if (stresses->size() < 2)
        OLVEX_FAIL_LINES(heading, "Material " + std::to_string(id) +
                                      ": the stress-strain curve needs at least two POINT lines (" +
                                      std::to_string(stresses->size()) + " given)! Exit!");
    if ((*strains)[1] == (*strains)[0])
        OLVEX_FAIL_LINES(heading, "Material " + std::to_string(id) +
                                      ": the first two curve points have the same strain; the initial modulus is not "
                                      "defined! Exit!");
    const double e0 = ((*stresses)[1] - (*stresses)[0]) / ((*strains)[1] - (*strains)[0]);
    // The initial modulus is the material's Young's modulus, and its secant
    // law divides by it. (Strains that do not ascend the material refuses
    // itself.)
    if ((*strains)[1] > (*strains)[0] && !(e0 > 0.0))
        OLVEX_FAIL_LINES(heading,
                         "Material " + std::to_string(id) + ": the first two curve points give the initial modulus " +
                             olvex_log::format("%g", e0) + "; it must be greater than 0, the material divides by it" +
                             model_input::place_Note(first) + "! Exit!");
    const double alphat = optional(heading, tables->doubles, "ALPHAT", 0.0);
    const double xsi = optional(heading, tables->doubles, "XSI", 1.0);

    keep_Material(id, new MatMultiLinElastIsotropic(id, e0, nue, dens, alphat, xsi, *stresses, *strains), first, "InputOlvex::set_Material_Multi_Lin_isotrop",
                  "MULTI_LIN_ELAST_ISOTROPIC");

    tables->reset();
    stresses->clear();
    strains->clear();
}

void InputOlvex::set_Material_RS_Nurbs::operator()(const char* first, const char*) const {
    // No count is tested: each value is what the table holds after the block.
    const int id = tables->ints.value("ID");
    const int itmax = tables->ints.value("ITMAX");
    const int nguess = tables->ints.value("NGUESS");
    const int disc = tables->ints.value("DISC");
    const double iteps = tables->doubles.value("ITEPS");
    const double dens = tables->doubles.value("DENS");

    // Every curve or surface named must have been built by a NURBS_TOP block
    // of its dimension: the material and its plot scripts evaluate it.
    const char* missing_heading = "Error in InputOlvex::set_Material_RS_Nurbs:";
    std::vector<std::string> missing;
    // The lines naming each field, its block and line, below the messages.
    std::vector<std::string> notes;
    const model_input::BlockPlace place{"EL-MAT", id, first};
    auto note = [&](const char* keyword, int topology, const char* dimension) {
        notes.push_back(model_input::field_Line(place, keyword,
                                                "names NURBS_TOP " + std::to_string(topology) + " and takes a " +
                                                    dimension + " topology: no " + dimension +
                                                    " block of that ID is read! Exit!"));
    };
    auto curve_Of = [&](const char* keyword) -> Nurbs1D* {
        const int topology = tables->ints.value(keyword);
        auto it = Nurbs1D_Map.find(topology);
        if (it != Nurbs1D_Map.end() && it->second) return it->second;
        missing.push_back("NURBS_1D topology " + std::to_string(topology) + " named by '" + keyword +
                          "' does not exist!");
        note(keyword, topology, "NURBS_1D");
        return nullptr;
    };
    auto surface_Of = [&](const char* keyword) -> Nurbs2D* {
        const int topology = tables->ints.value(keyword);
        auto it = Nurbs2D_Map.find(topology);
        if (it != Nurbs2D_Map.end() && it->second) return it->second;
        missing.push_back("NURBS_2D topology " + std::to_string(topology) + " named by '" + keyword +
                          "' does not exist!");
        note(keyword, topology, "NURBS_2D");
        return nullptr;
    };
    auto refuse_Missing = [&]() {
        olvex_log::Lines lines = model_input::fault_Lines(missing_heading, missing);
        lines.insert(lines.end(), notes.begin(), notes.end());
        OLVEX_FAIL_LINES(lines);
    };

    if (*kind == 0) {
        Nurbs1D* curve = curve_Of("S-E-Rel");
        if (!missing.empty()) refuse_Missing();
        keep_Material(id, new MatNonLinElastNurbs1D(id, dens, itmax, iteps, nguess, curve), first, "InputOlvex::set_Material_RS_Nurbs",
                      "NON_LIN_ELAST_NURBS_1D");
        rDebug("NURBS 1D: MatNonLinElastNurbs1D has been created");
        curve->write_Matlab_Script("MatNonLinElastNurbs1D_S_E_Rel", disc, NurbsVector(0));
    } else {
        Nurbs2D* s11 = surface_Of("S11-E11-E22-Rel");
        Nurbs2D* s22 = surface_Of("S22-E11-E22-Rel");
        Nurbs1D* s12 = curve_Of("S12-E12-Rel");
        if (!missing.empty()) refuse_Missing();
        keep_Material(id, new MatNonLinElastNurbs2D(id, dens, itmax, iteps, nguess, s11, s22, s12), first, "InputOlvex::set_Material_RS_Nurbs",
                      "NON_LIN_ELAST_NURBS_2D");
        rDebug("NURBS 2D: MatNonLinElastNurbs2D has been created");
        const NurbsMatrix no_points(0, 2);
        s11->write_Matlab_Script("MatNonLinElastNurbs2D_S11_E11_E22_Rel", disc, no_points);
        s22->write_Matlab_Script("MatNonLinElastNurbs2D_S22_E11_E22_Rel", disc, no_points);
        s12->write_Matlab_Script("MatNonLinElastNurbs2D_S12_E12_Rel", disc, NurbsVector(0));
    }

    reset_Int_Table(tables->ints);
    reset_Double_Table(tables->doubles);
}
