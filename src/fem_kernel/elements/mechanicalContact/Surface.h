#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_SURFACE_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_SURFACE_H

#include <string>
#include <vector>

class Node;
class ElementBasis;

// A named set of nodes (node surface) or of element faces (element surface),
// as contact pairings name them. A node surface has no elements and no face
// identifiers; an element surface has no nodes and one face identifier per
// element. Nodes and elements are not owned.
class Surface {
public:
    Surface(int id, std::string name, const std::vector<Node*>& nodes, const std::vector<ElementBasis*>& elements,
            const std::vector<int>& face_ids);

    int get_ID() const { return ID; }
    const std::string& get_Name() const { return name; }
    std::vector<Node*> get_Nodes() const { return nodes; }
    std::vector<ElementBasis*> get_Elements() const { return elements; }
    const std::vector<Node*>& nodes_View() const { return nodes; }
    const std::vector<ElementBasis*>& elements_View() const { return elements; }
    const std::vector<int>& get_Face_Ids() const { return face_ids; }

private:
    int ID;
    std::string name;
    std::vector<Node*> nodes;
    std::vector<ElementBasis*> elements;
    std::vector<int> face_ids;
};

#endif
