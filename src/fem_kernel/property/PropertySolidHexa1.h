#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDHEXA1_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDHEXA1_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>
#include <utility>

// Property of the solid hexahedron of one node count (8, 20 or 27): the
// number of enhanced-strain parameters (0, 9, 15, 24 or 30) and the update
// flag of the solids' stress computation. Keeps one Gauss rule under key 10:
//   "FULL"    8 nodes 2 x 2 x 2, 20 or 27 nodes 3 x 3 x 3;
//   "REDUCED" 8 nodes 1 x 1 x 1, 20 or 27 nodes 2 x 2 x 2.
// The registry keeps it under the pair (ID, number of nodes).
class PropertySolidHexa1 : public PropertyBasis {
public:
    // ID 1, no nodes, no rule.
    PropertySolidHexa1();
    // An integration type other than "FULL" or "REDUCED" ends the run; a node
    // count outside 8, 20, 27 leaves the property without a rule. An invalid
    // enhanced-strain count is corrected (check_EAS).
    PropertySolidHexa1(int id, const std::string& int_type, int eas, int number_of_nodes);

    std::string get_Prop_Type() override { return "Hexa"; }

    // Raises an invalid enhanced-strain count to a valid one (30 at most,
    // 25 to 29 become 24) and reports the change on the info channel; the
    // eight-node property also warns of it, and of a negative count, which
    // stays as given (the element builders then use 30).
    void check_EAS();
    // The number of enhanced-strain parameters after the check: 0, 9, 15, 24 or 30.
    int get_EAS() const { return eas; }
    int get_EAS(int& out) const {
        out = eas;
        return eas;
    }
    void get_Update_Flag(bool& out) const { out = update_flag; }
    void set_Update_Flag(bool flag) { update_flag = flag; }
    std::pair<int, int> get_Key() const { return std::make_pair(ID, number_of_nodes); }
    int get_Number_Of_Nodes() const { return number_of_nodes; }

protected:
    int eas;
    int number_of_nodes;
    bool update_flag;
};

#endif
