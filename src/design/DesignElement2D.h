#ifndef OLVEX_DESIGN_DESIGNELEMENT2D_H
#define OLVEX_DESIGN_DESIGNELEMENT2D_H

// A design element on one NURBS surface patch. By the type name of its
// property it is meshed in one of two ways (the Ansatz type):
//   1 isogeometric ("SHELL_NURBS_KL"): the patch is refined; every control
//     point of the refined patch becomes a node at its position and every
//     non-empty knot span one NURBS Kirchhoff-Love shell element;
//   0 interpolated ("Quad1", "Membrane1", "Shell8"): the patch is sampled on
//     a grid of parameter lines; every grid point becomes a node on the
//     surface and every grid cell a 4-node element. A bilinear patch through
//     the grid points takes the place of the refined patch.
//
// The mesh-node grid is indexed grid[i][j], u index i (rows), v index j
// (columns), aligned with the control net of the refined patch.
//
// Refinement steps (degree elevation and knot insertion) are given per
// element; the three mesh-moving operations let the mesh follow when the
// optimizer moves control points of the design patch.

#include "design/DesignElementBasis.h"
#include "math/NURBS_Toolbox/NurbsBasis.h"

#include <functional>
#include <string>
#include <vector>

class DesignElement2D : public DesignElementBasis {
public:
    typedef std::vector<std::vector<Node*>> NodeGrid;

    // Ansatz types.
    static constexpr int kInterpolated = 0;
    static constexpr int kIsogeometric = 1;

    // An input design element on the design patch (shared, not owned); the
    // Ansatz type comes from the property's type name, an unknown one ends
    // the run.
    DesignElement2D(int id, Part* part, MaterialBasis* material, PropertyBasis* property, Nurbs2D* patch);
    // A bending strip: isogeometric, on the given mesh nodes, with its refined
    // patch a copy of the given one; not refined, not meshed.
    DesignElement2D(int id, Part* part, MaterialBasis* material, PropertyBasis* property, Nurbs2D* patch,
                    double strip_parameter, const NodeGrid& grid);
    ~DesignElement2D() override;

    void mesh_Yourself(int* counter) override;
    void set_FE_Nodes(GlobalObjectManager* registry) override;
    void set_FE_Elements(GlobalObjectManager* registry, int* counter) override;
    void set_refine_par(std::vector<int> parameters, std::vector<std::vector<double>> knots) override;
    int get_Ansatz_Typ() override { return Ansatz_Typ; }
    void get_MeshNodes(NodeGrid& grid, int, int, int) override { grid = MeshNodes; }
    // A copy of the mesh-node grid.
    NodeGrid get_MeshNodes() const { return MeshNodes; }
    Nurbs2D* get_Nurbs_Patch2D() override { return Design_Patch; }
    Nurbs2D* get_Nurbs_Patch2D_refined() override { return Refined_Patch; }
    std::string get_DesignElement_Type() override { return "DesignElement2D"; }

    // Edge and node access on the mesh-node grid (the grid must be built).
    std::vector<double> get_Edge(std::vector<Node*>& nodes, int _u, int _v, int _w) override;
    void set_Edge(std::vector<Node*> edge, bool same_orientation, int _u, int _v, int _w) override;
    std::vector<Node*> get_Nodes(std::vector<std::vector<int>> location, bool adjacent_row) override;
    // The local surface geometry of the refined patch at (u, v) in the given
    // knot spans: base vectors g1, g2 (3 x 2), unit normal, metric, its
    // inverse, contravariant base vectors g^1, g^2 (3 x 2) and the local
    // basis (g1 / |g1|, g^2 / |g^2|).
    void comp_Local_Basis(int span_u, int span_v, double u, double v, NurbsMatrix& base, NurbsVector& normal,
                          NurbsMatrix& metric, NurbsMatrix& inverse_metric, NurbsMatrix& contravariant,
                          NurbsMatrix& local) const;
    // A design load integrated over the refined patch (the parameters are
    // those of the refined patch: the design patch's for an isogeometric
    // mesh, [0, 1] x [0, 1] for an interpolated one).
    bool set_Load(GlobalObjectManager* registry, std::vector<Node*>& nodes, std::vector<std::vector<double>>& range,
                  const std::vector<std::vector<bool>>& flags, std::vector<std::vector<double>>& directions,
                  std::vector<double>& values, double value, const std::vector<double>& direction,
                  const std::string& type) override;
    double get_Strip_Parameter() const { return Strip_Parameter; }
    // Runs `work` with the refined patch's control points at the mesh nodes
    // (where a disturbance moved the nodes off the stored patch), then puts
    // the points back exactly: design loads integrate over the mesh as it
    // stands. Points already at their nodes are not touched.
    void with_Patch_On_Mesh(const std::function<void()>& work);

    // The refinement steps, one entry per step in input order.
    const std::vector<int>& get_Elevations_U() const { return Elevation_U; }
    const std::vector<int>& get_Elevations_V() const { return Elevation_V; }
    const std::vector<std::vector<double>>& get_Knots_U() const { return Knots_U; }
    const std::vector<std::vector<double>>& get_Knots_V() const { return Knots_V; }

    // The refined patch becomes a copy of the design patch with every step
    // applied: degree elevation, then knot insertion.
    void refine_Patch();
    // The three operations below keep an isogeometric mesh on the refined
    // control points. An interpolated mesh stands on the surface instead:
    // its nodes (and with update_Refined_Patch the mesh patch's points) go
    // to the moved surface at the parameter lines, whatever the degree and
    // the interior knots of the patch.
    //
    // Mesh nodes to the control points of a re-refined copy of the (moved)
    // design patch; the stored refined patch stays.
    void disturb_FE_Nodes();
    // Mesh nodes back to the control points of the stored refined patch.
    void reset_FE_Nodes();
    // Mesh nodes and the stored refined control points to the re-refined
    // positions.
    void update_Refined_Patch();
    // Knot vectors, in the design patch's parameters, whose non-empty spans
    // (v outer, u inner) are the finite elements of get_FE_Elements in order:
    // the refined patch's, or for an interpolated mesh the parameter lines
    // as a clamped degree-1 vector.
    void get_Element_Knots(NurbsVector& U, NurbsVector& V) const;

    // One non-empty knot span of the refined patch: its knot indices and the
    // (P_Deg + 1)(Q_Deg + 1) mesh nodes of the control points acting on it,
    // u index fastest.
    struct KnotSpan {
        int span_u;
        int span_v;
        std::vector<Node*> nodes;
    };
    // The spans in element order: v outer, u inner.
    std::vector<KnotSpan> get_Knot_Spans() const;

private:
    void mesh_Isogeometric(int* counter);
    void mesh_Interpolated(int* counter);
    void set_FE_Elements_Isogeometric(GlobalObjectManager* registry, int* counter);
    void set_FE_Elements_Interpolated(GlobalObjectManager* registry, int* counter);
    // A new copy of the design patch with all refinement steps applied.
    Nurbs2D* refined_Copy() const;
    // Ends the run when the refinement step [dp, dq, ru, rv] with its
    // explicit knots would give the patch more points than it can hold.
    void check_Refined_Size(const std::vector<int>& P, const std::vector<std::vector<double>>& K) const;
    // Moves grid[i][j] to control point [i][j] of the patch; with
    // move_refined also the stored refined control points.
    void move_Nodes_To(const Nurbs2D& patch, bool move_refined, const char* operation);
    // Interpolated mesh: grid[j][i] to the design surface at (u_j, v_i);
    // with move_refined also the mesh patch's points.
    void move_Nodes_To_Surface(bool move_refined);

    std::vector<int> Elevation_U;
    std::vector<int> Elevation_V;
    std::vector<std::vector<double>> Knots_U;
    std::vector<std::vector<double>> Knots_V;
    NodeGrid MeshNodes;
    int Ansatz_Typ;
    double Strip_Parameter;
    Nurbs2D* Design_Patch;
    Nurbs2D* Refined_Patch;
};

#endif
