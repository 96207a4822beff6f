/*
 * Holds the data of a membrane property and turns it into restart text. The constructor checks the
 * shape of its matrices and the Lagrange type before it registers the integration rules. For a
 * restart, write_Restart_Data adds to the buffer shared with the other properties, and
 * dump_Restart_Data moves that whole buffer into the file once. The writes therefore have to come
 * before the first dump, and reset_Restart_Dump before the next file's block.
 */
#include "fem_kernel/property/PropertyMembrane1.h"

#include "math/integration/NumIntRule.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

#include <sstream>

namespace {

// The rows are x, y and z, the columns the two directions, so element (2, 1) is the z component of
// the second one. The restart writer relies on this shape when it reads the elements.
bool is_3x2(const PropertyMembrane1::Matrix& m) { return m.size1() == 3 && m.size2() == 2; }

}  // namespace

PropertyMembrane1::PropertyMembrane1(int id, double thickness_value, double s11, double s22, double s12,
                                     const Matrix& ab, const std::string& lagrange, bool pattern_flag,
                                     const Matrix& fibers)
    : PropertyBasis(id),
      thickness(thickness_value),
      sig11(s11),
      sig22(s22),
      sig12(s12),
      ab_vectors(ab),
      lagrange_type(lagrange),
      stress_adaption(false),
      stress_adaption_first(0.0),
      stress_adaption_second(0.0),
      pattern(pattern_flag),
      fiber_directions(boost::numeric::ublas::zero_matrix<double>(3, 2)) {
    if (!is_3x2(ab)) {
        OLVEX_FAIL_LINES(
            "Error in PropertyMembrane1::PropertyMembrane1:",
            olvex_log::format("Size of prestress directions A and B of property %d don't match! Exit!", id));
    }
    property_checks::check_Lagrange_Type(lagrange, "PropertyMembrane1::PropertyMembrane1", id);
    // Goes through the setter so that the initial fibers meet the same shape check as later
    // changes.
    set_Fiber_Directions(fibers);
    // Each key gets one rule, so after construction get_IntRule(6, 0) succeeds and get_IntRule(6,
    // 1) ends the run.
    add_IntRule(3, new NumIntRule(1, {1}));
    add_IntRule(6, new NumIntRule(2, {2, 2}));
}

void PropertyMembrane1::set_Fiber_Directions(const Matrix& directions) {
    if (!is_3x2(directions)) {
        OLVEX_FAIL_LINES("Error in PropertyMembrane1::set_Fiber_Directions:",
                         "Size of new fiber directions don't match! Exit!");
    }
    fiber_directions = directions;
}

void PropertyMembrane1::set_Stress_Adaption(int on, double first, double second) {
    stress_adaption = (on != 0);
    stress_adaption_first = first;
    stress_adaption_second = second;
}

void PropertyMembrane1::get_Stress_Adaption(bool& on, double& first, double& second) const {
    on = stress_adaption;
    first = stress_adaption_first;
    second = stress_adaption_second;
}

PropertyMembrane1* PropertyMembrane1::give_Copy(int new_id) const {
    return new PropertyMembrane1(new_id, thickness, sig11, sig22, sig12, ab_vectors, lagrange_type, pattern,
                                 fiber_directions);
}

void PropertyMembrane1::write_Restart_Data() {
    // A second call before this property's next dump adds nothing, which keeps its block from
    // appearing twice in the buffer.
    if (restart_written) return;
    const std::string rule = "!" + std::string(77, '=');
    std::ostringstream s;
    s << rule << "\n";
    s << "  EL-PROP  " << ID << " : MEMBRANE1" << "\n";
    s << " MAT = EL-MAT " << (restart_material_id >= 0 ? std::to_string(restart_material_id) : std::string("??"))
      << "  THICKNESS = " << thickness << "\n";
    s << "PRESTRESS " << " SIG11 = " << sig11 << " SIG22 = " << sig22 << " SIG12 = " << sig12 << "\n";
    s << " A_X = " << ab_vectors(0, 0) << " A_Y = " << ab_vectors(1, 0) << " A_Z = " << ab_vectors(2, 0) << "\n";
    s << " B_X = " << ab_vectors(0, 1) << " B_Y = " << ab_vectors(1, 1) << " B_Z = " << ab_vectors(2, 1) << "\n";
    s << "LAGRANGE = " << lagrange_type << "\n";
    s << "PATTERN = " << (pattern ? "TRUE" : "FALSE") << "\n";
    s << " FIB1_X = " << fiber_directions(0, 0) << " FIB1_Y = " << fiber_directions(1, 0)
      << " FIB1_Z = " << fiber_directions(2, 0) << "\n";
    s << " FIB2_X = " << fiber_directions(0, 1) << " FIB2_Y = " << fiber_directions(1, 1)
      << " FIB2_Z = " << fiber_directions(2, 1) << "\n";
    s << rule << "\n";
    restart_buffer += s.str();
    restart_written = true;
}

void PropertyMembrane1::dump_Restart_Data(RestartFile& file) {
    // The first property to be dumped writes the text of all of them. If properties 4 and 7 have
    // both written, the dump of 4 puts out both blocks and the dump of 7 appends nothing.
    if (!restart_block_written) {
        const std::string separator = "!" + std::string(67, '=') + "\n";
        file.append("\n" + separator + restart_buffer + separator);
        restart_block_written = true;
        restart_buffer.clear();
    }
    // Cleared even when another property's dump wrote the block; otherwise this property would add
    // no text for the next restart file.
    restart_written = false;
}
