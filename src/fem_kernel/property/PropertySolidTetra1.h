#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDTETRA1_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYSOLIDTETRA1_H

#include "fem_kernel/property/PropertyBasis.h"

#include <string>
#include <utility>

// Property of the solid tetrahedron of one node count (4 or 10) with the
// update flag of the solids' stress computation. With "FULL" it keeps one
// tetrahedron rule under key 15: one point for 4 nodes, four for 10. The
// registry keeps it under the pair (ID, number of nodes).
class PropertySolidTetra1 : public PropertyBasis {
public:
    // ID 1, no nodes, no rule.
    PropertySolidTetra1();
    // An integration type other than "FULL" or "REDUCED" ends the run;
    // "REDUCED" and node counts other than 4 and 10 leave the property
    // without a rule.
    PropertySolidTetra1(int id, const std::string& int_type, int number_of_nodes);

    std::string get_Prop_Type() override { return "Tetra"; }

    void get_Update_Flag(bool& out) const { out = update_flag; }
    void set_Update_Flag(bool flag) { update_flag = flag; }
    std::pair<int, int> get_Key() const { return std::make_pair(ID, number_of_nodes); }
    int get_Number_Of_Nodes() const { return number_of_nodes; }

private:
    int number_of_nodes;
    bool update_flag;
};

#endif
