#ifndef OLVEX_CONTROL_DOMAIN_H
#define OLVEX_CONTROL_DOMAIN_H

#include <cstddef>
#include <map>
#include <vector>

class Node;
class ElementBasis;
class MaterialBasis;
class PropertyBasis;
class Part;
class AnalysisBasis;
class GlobalVectorBasis;
class RestartFile;
class DesignControl;

// The element set of a problem. Its node, material and part lists are
// derived from the elements on first request and kept from then on; the
// grouping of elements by property follows every added element.
//
// The node list is in node creation order, each node once: it is the order
// in which the DOFs are numbered, fixed and reproducible from run to run.
class Domain {
public:
    Domain(int id, const std::vector<ElementBasis*>& elements, const std::vector<PropertyBasis*>& properties);
    Domain(int id, const std::vector<ElementBasis*>& elements);
    ~Domain();

    int get_ID() const { return ID; }
    // The design control of the run (null without a design model), for the
    // NURBS geometry writer.
    DesignControl* get_DesignControl() const { return design_control; }
    void set_DesignControl(DesignControl* design) { design_control = design; }
    const std::vector<ElementBasis*>& get_Elements() const { return elements; }
    // Whether the element is one of the domain's (an index built on the first
    // question after the element list changed).
    bool holds_Element(const ElementBasis* element) const;
    const std::vector<PropertyBasis*>& get_Properties() const { return properties; }
    const std::vector<AnalysisBasis*>& get_Analyses() const { return analyses; }
    // Every analysis working on the domain appends itself when it is built.
    void add_Analysis(AnalysisBasis* analysis) { analyses.push_back(analysis); }

    void add_Element(ElementBasis* element);
    void add_Node(Node* node) { nodes.push_back(node); }
    void add_Material(MaterialBasis* material) { materials.push_back(material); }
    void add_Property(PropertyBasis* property) { properties.push_back(property); }
    void add_Part(Part* part) { parts.push_back(part); }
    void resize_Node_List(std::size_t n) { nodes.resize(n, nullptr); }
    void resize_Element_List(std::size_t n) {
        elements.resize(n, nullptr);
        element_index_valid = false;
    }

    std::vector<Node*>& get_Nodes();
    std::vector<MaterialBasis*>& get_Materials();
    std::vector<Part*>& get_Parts();
    void collect_Nodes();
    void collect_Materials();
    void collect_Parts();
    void group_Elements_By_Property();
    std::map<int, std::vector<ElementBasis*>>& get_Elements_By_Property();

    // Before a mass matrix or a mass is computed: a material of the domain's
    // elements whose density is negative or not finite ends the run under
    // "Error in <where>:", naming the material, its DENS and an element.
    void refuse_Invalid_Density(const char* where) const;
    // Before the first stiffness of a domain that holds shell elements: a
    // pair of two shells, or of a shell and a membrane, that runs its shared
    // edge the same way (not numbered the same way round, whatever the
    // Parts; two elements on the same nodes excepted) ends the run under
    // "Error in <where>:". Shells take the director at every node from the
    // sum of the normals of the elements holding it. Judged once per domain.
    void refuse_Mixed_Shell_Orientation(const char* where);

    // The nodes' results under the key; displacements with the load factor
    // of their state (Node::store_Dof_Results).
    void store_Dof_Results(GlobalVectorBasis& vec, int result_key, double load_factor = 1.0);
    void set_Status_2_Sys_Mat_Sparsity_Changed();
    void set_Status_2_Sys_Mat_Content_Changed();

    // The node, property and element blocks of the restart file.
    void write_Restart_Data(RestartFile& file);
    // One entry per node of the current node list: ID and the first three
    // values of the node vector under the key. The arrays are new[]-allocated
    // and owned by the caller.
    void prepare_Node_Data4Output(int node_vector_key, int*& ids, double*& x, double*& y, double*& z,
                                  unsigned& count);

private:
    int ID;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    std::vector<MaterialBasis*> materials;
    std::vector<PropertyBasis*> properties;
    std::map<int, std::vector<ElementBasis*>> elements_by_property;
    std::vector<Part*> parts;
    std::vector<AnalysisBasis*> analyses;
    bool grouping_valid;
    // The elements in address order, for holds_Element; empty until asked.
    mutable std::vector<const ElementBasis*> element_index;
    mutable bool element_index_valid = false;
    bool shell_orientation_judged = false;
    DesignControl* design_control = nullptr;
};

#endif
