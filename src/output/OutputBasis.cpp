/*
 * Holds the settings of one result writer and the helpers that derived writers share: number
 * formatting, the echo of the settings as text, and the ID counts for variable-bound drawings. The
 * constructor stores the settings, and the formatting helpers read PREC and FPN at each call. The
 * drawing counts belong to one writer, while the largest node and element IDs are static and
 * shared by all.
 */
#include "output/OutputBasis.h"

#include <charconv>
#include <ios>
#include <sstream>
#include <system_error>

int OutputBasis::max_Node_Id = 0;
int OutputBasis::max_Element_Id = 0;

// The switches are a long row of plain ints, so two swapped arguments still compile. The value
// offset is stored as given, not worked out here from prec and fpn.
OutputBasis::OutputBasis(int id, std::string stem_, std::string path_prefix_, int geom, int disp, int stress,
                         int prec, int pure_grad, int smooth_grad, int design_update, int design_variable,
                         int filter_function, int variable_bound, int opt_design, int domain_decomp,
                         int spread_files, int append, int fpn, double value_offset_, int support_force,
                         int nodal_director_ref, int nodal_director_act, int temperature)
    : ID(id),
      GEOM(geom),
      DISP(disp),
      STRESS(stress),
      PREC(prec),
      PURE_GRAD(pure_grad),
      SMOOTH_GRAD(smooth_grad),
      DESIGN_UPDATE(design_update),
      DESIGN_VARIABLE(design_variable),
      FILTER_FUNCTION(filter_function),
      VARIABLE_BOUND(variable_bound),
      OPT_DESIGN(opt_design),
      DOMAIN_DECOMP(domain_decomp),
      SPREAD_FILES(spread_files),
      APPEND(append),
      FPN(fpn),
      value_offset(value_offset_),
      SUPPORT_FORCE(support_force),
      NODAL_DIRECTOR_REF(nodal_director_ref),
      NODAL_DIRECTOR_ACT(nodal_director_act),
      TEMPERATURE(temperature),
      stem(stem_),
      path_prefix(path_prefix_) {}

bool OutputBasis::write_geometry(Domain*, int, int) { return false; }

bool OutputBasis::wants_Any_Data() const {
    // A new switch that selects data must be added here, or a writer with only that switch on
    // would count as wanting nothing.
    const int data_switches[] = {GEOM,           DISP,           STRESS,        PURE_GRAD,          SMOOTH_GRAD,
                                 DESIGN_UPDATE,  DESIGN_VARIABLE, FILTER_FUNCTION, VARIABLE_BOUND,   OPT_DESIGN,
                                 DOMAIN_DECOMP,  SUPPORT_FORCE,  NODAL_DIRECTOR_REF, NODAL_DIRECTOR_ACT, TEMPERATURE};
    for (int s : data_switches)
        if (s == 1) return true;
    return false;
}

double OutputBasis::value_Offset_For(int prec, int fpn) {
    if (fpn != 1) return 0.0;
    double offset = 0.01;
    // For prec 3 the offset ends at 0.00001, a hundredth of the last printed decimal place; for
    // prec 0 the loop does not run and it stays 0.01.
    for (int i = 0; i < prec; ++i) offset *= 0.1;
    return offset;
}

// For any other FPN the stream's notation is left untouched, so the stream should be a fresh one.
// With PREC 3, 12.3456 becomes 12.346 for FPN 1, 1.235e+01 for FPN 0 and 12.3 otherwise.
void OutputBasis::set_Number_Format(std::ostringstream& stream) const {
    stream.precision(PREC);
    if (FPN == 1)
        stream.setf(std::ios::fixed, std::ios::floatfield);
    else if (FPN == 0)
        stream.setf(std::ios::scientific, std::ios::floatfield);
}

// The choice of notation must match set_Number_Format, since the fallback below goes through it.
void OutputBasis::append_Number(std::string& out, double value) const {
    const std::chars_format format = FPN == 1   ? std::chars_format::fixed
                                     : FPN == 0 ? std::chars_format::scientific
                                                : std::chars_format::general;
    // A fixed-point 1e200 has 201 digits before the point and does not fit; to_chars then reports
    // an error, and nothing has been appended yet.
    char buffer[128];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, format, PREC);
    if (written.ec == std::errc()) {
        out.append(buffer, written.ptr);
        return;
    }
    // A fixed-point number too long for the buffer.
    std::ostringstream stream;
    set_Number_Format(stream);
    stream << value;
    out += stream.str();
}

void OutputBasis::echo_Output_Block(std::string& text, const std::string& type_keyword) const {
    const std::string rule = "!" + std::string(67, '=') + "\n";
    std::ostringstream s;
    s << rule << "\n" << rule;
    s << "PC-OUT " << ID << " : " << type_keyword << " \n";
    s << " GEOM = 0 \n";
    s << " DISP =  " << DISP << "\n";
    s << " STRESS =  " << STRESS << "\n";
    s << " PREC =  " << PREC << "\n";
    s << " PURE_GRAD =  " << PURE_GRAD << "\n";
    s << " SMOOTH_GRAD =  " << SMOOTH_GRAD << "\n";
    s << " DESIGN_UPDATE =  " << DESIGN_UPDATE << "\n";
    s << " DESIGN_VARIABLE =  " << DESIGN_VARIABLE << "\n";
    s << " FILTER_FUNCTION =  " << FILTER_FUNCTION << "\n";
    s << " VARIABLE_BOUND =  " << VARIABLE_BOUND << "\n";
    s << " DOMAIN_DECOMP =  " << DOMAIN_DECOMP << "\n";
    s << " SPREAD_FILES =  " << SPREAD_FILES << "\n";
    s << " APPEND = 1 \n";
    s << " SUPPORT_FORCE =  " << SUPPORT_FORCE << "\n";
    s << " NODAL_DIRECTOR_REF = " << NODAL_DIRECTOR_REF << "\n";
    s << " NODAL_DIRECTOR_ACT = " << NODAL_DIRECTOR_ACT << "\n";
    s << rule << "\n" << rule;
    // Appended in one piece, so text already collected by the caller stays in front.
    text += s.str();
}

std::pair<int, int> OutputBasis::take_Variable_Bound_Ids(int nodes, int elements) {
    // Copied before the counts go up: a first call with 4 nodes and 1 element returns (0, 0), and
    // the next call returns (4, 1).
    const std::pair<int, int> taken(variable_bound_nodes, variable_bound_elements);
    variable_bound_nodes += nodes;
    variable_bound_elements += elements;
    return taken;
}

bool OutputBasis::has_Own_Stem() const {
    const std::string suffix = own_Stem("", ID);
    // For ID 3, "out_PC-OUT-3" matches but "out_PC-OUT-13" does not. The size test comes first
    // because the unsigned subtraction would wrap for a shorter stem; being strict, it also
    // rejects a bare suffix.
    return stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
}
