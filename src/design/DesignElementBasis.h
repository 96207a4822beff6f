#ifndef OLVEX_DESIGN_DESIGNELEMENTBASIS_H
#define OLVEX_DESIGN_DESIGNELEMENTBASIS_H

// A design element: a NURBS patch of the design model together with the part,
// material and element property that its finite elements will have. Meshing
// turns it into nodes and finite elements of the registry; the element kind
// follows from the type name of the property.

#include <string>
#include <vector>

class GlobalObjectManager;
class Part;
class MaterialBasis;
class PropertyBasis;
class ElementBasis;
class Node;
class Nurbs1D;
class Nurbs2D;

class DesignElementBasis {
public:
    DesignElementBasis(int id, Part* part, MaterialBasis* material, PropertyBasis* property);
    // The registry deletes design elements through this base.
    virtual ~DesignElementBasis() {}
    DesignElementBasis(const DesignElementBasis&) = delete;
    DesignElementBasis& operator=(const DesignElementBasis&) = delete;

    int get_ID() const { return ID; }
    Part* get_Part() const { return part; }
    MaterialBasis* get_Material() const { return material; }
    PropertyBasis* get_Property() const { return property; }
    // The finite elements made from the element (isogeometric meshes only).
    const std::vector<ElementBasis*>& get_FE_Elements() const { return FE_Elements; }

    // Builds the refined patch and the grid of mesh nodes; every new node
    // takes the next value of *counter as its ID. The nodes are not registered.
    virtual void mesh_Yourself(int* counter) = 0;
    // Registers every mesh node whose ID the registry does not hold yet.
    virtual void set_FE_Nodes(GlobalObjectManager* registry) = 0;
    // Creates and registers the finite elements; IDs from *counter on.
    virtual void set_FE_Elements(GlobalObjectManager* registry, int* counter) = 0;
    // One refinement step: [dp, dq, ru, rv] and [u knots, v knots]. The base
    // ignores it.
    virtual void set_refine_par(std::vector<int> parameters, std::vector<std::vector<double>> knots);
    // Integrates one design load over the meshed element into node forces:
    // appends the loaded nodes, the unit force directions and the force
    // magnitudes. range ([u_start, u_end], [v_start, v_end], ...) is read
    // with its given flags and receives the completed values. The base loads
    // nothing and returns false.
    virtual bool set_Load(GlobalObjectManager* registry, std::vector<Node*>& nodes,
                          std::vector<std::vector<double>>& range, const std::vector<std::vector<bool>>& flags,
                          std::vector<std::vector<double>>& directions, std::vector<double>& values, double value,
                          const std::vector<double>& direction, const std::string& type);
    // Replaces the first (index 0) or last (index 1) boundary row (_u, with
    // _v = -1) or column (_v, with _u = -1) of the mesh-node grid by the
    // edge, in its order or reversed.
    virtual void set_Edge(std::vector<Node*> edge, bool same_orientation, int _u, int _v, int _w) = 0;
    // The mesh nodes of a corner, an edge or the whole element, given as
    // [[u_start, u_end], [v_start, v_end]] with values 0 or 1; with
    // adjacent_row each edge node is followed by its inner neighbour.
    virtual std::vector<Node*> get_Nodes(std::vector<std::vector<int>> location, bool adjacent_row) = 0;
    // The nodes of a row (_u, with _v = -1) or column (_v, with _u = -1):
    // 0 first, 1 second, 2 last, 3 the one before the last; returns the
    // weights of the refined control points there.
    virtual std::vector<double> get_Edge(std::vector<Node*>& nodes, int _u, int _v, int _w) = 0;
    // 1 isogeometric, 0 interpolated mesh.
    virtual int get_Ansatz_Typ() = 0;
    // grid becomes a copy of the mesh-node grid (rows in u, entries in v); the
    // three ints are not used.
    virtual void get_MeshNodes(std::vector<std::vector<Node*>>& grid, int, int, int) = 0;
    virtual Nurbs1D* get_Nurbs_Patch1D();
    virtual Nurbs1D* get_Nurbs_Patch1D_refined();
    virtual Nurbs2D* get_Nurbs_Patch2D();
    virtual Nurbs2D* get_Nurbs_Patch2D_refined();
    virtual std::string get_DesignElement_Type() = 0;

    // The highest design-element ID of the process so far.
    static int max_Id;

protected:
    int ID;
    Part* part;
    MaterialBasis* material;
    PropertyBasis* property;
    std::vector<ElementBasis*> FE_Elements;
};

#endif
