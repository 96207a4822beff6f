#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYBASIS_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYBASIS_H

#include <map>
#include <string>
#include <vector>

class NumIntRule;
class RestartFile;

// The element property of an EL-PROP block, one class per element kind.
//
// Besides the kind's own data, a property keeps the numerical integration
// rules of its element kind: a map from a rule key to a list of rules, in
// insertion order. The key is the discretization type for truss (1),
// membrane, quad and shell8 (3 triangle, 6 quadrilateral) and NURBS shell
// (18), and the fixed key 10 for hexahedra and pentahedra, 15 for
// tetrahedra. The property creates its rules and owns them; rules that a
// property replaces stay alive until the property is destroyed, because
// elements may still hold them.
class PropertyBasis {
public:
    explicit PropertyBasis(int id);
    virtual ~PropertyBasis();
    PropertyBasis(const PropertyBasis&) = delete;
    PropertyBasis& operator=(const PropertyBasis&) = delete;

    int get_ID() const { return ID; }

    // ------------------------------------------------ virtual interface
    // The integration type text; "void" for the kinds without one.
    virtual std::string get_IntRule_Type();
    // The rules for a NURBS patch of degrees (u_degree, v_degree); the base
    // refuses the request and ends the run.
    virtual void get_updated_IntRule(std::vector<NumIntRule*>& rules, int u_degree, int v_degree);
    // "Truss1", "Quad1", "Membrane1", "Shell8", "SHELL_NURBS_KL", "Hexa",
    // "Penta", "Tetra".
    virtual std::string get_Prop_Type() = 0;
    // Restart text of the property; the base writes none.
    virtual void write_Restart_Data() {}
    virtual void dump_Restart_Data(RestartFile&) {}

    // ------------------------------------------------ integration rules
    // The rules kept under the key, in insertion order (empty when none).
    std::vector<NumIntRule*> get_IntRules(int key) const;
    // Rule number index (from 0) under the key; a missing rule ends the run
    // with a message naming the property and the key.
    NumIntRule* get_IntRule(int key, int index) const;
    // Whether a rule number index is kept under the key.
    bool has_IntRule(int key, int index) const;
    const std::map<int, std::vector<NumIntRule*>>& get_IntRule_Map() const { return IntRules; }

    // Lets the next dump of the property restart text open a new block; the
    // domain's restart writer calls it after the property blocks of a file,
    // so that every restart file of a run gets its own.
    static void reset_Restart_Dump();

protected:
    // Appends a new rule under the key; the property owns it.
    void add_IntRule(int key, NumIntRule* rule);
    // Replaces rule number index under the key; the old rule stays alive.
    void replace_IntRule(int key, int index, NumIntRule* rule);

    int ID;
    std::map<int, std::vector<NumIntRule*>> IntRules;
    bool restart_written;

    // The text that the properties collect between two dumps, and whether the
    // current restart file has received its property block.
    static std::string restart_buffer;
    static bool restart_block_written;

private:
    std::vector<NumIntRule*> owned_rules;
};

// Shared checks of the property constructors.
namespace property_checks {
// The Lagrange type must be "TOTAL" or "UPDATED"; anything else ends the run.
void check_Lagrange_Type(const std::string& lagrange, const char* caller, int id);
}  // namespace property_checks

#endif
