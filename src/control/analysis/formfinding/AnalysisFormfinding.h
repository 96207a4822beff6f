#ifndef OLVEX_CONTROL_ANALYSIS_FORMFINDING_ANALYSISFORMFINDING_H
#define OLVEX_CONTROL_ANALYSIS_FORMFINDING_ANALYSISFORMFINDING_H

#include "control/analysis/AnalysisBasis.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Domain;
class CompCase;
class LoadCurveBasis;
class SolverLinBasis;
class PropertyBasis;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;
class GlobalMatrixBasis;
class MaterialBasis;
class ElementTruss1;
class ElementMembrane1;
class PropertyTruss1;
class Part;
struct LineSurface;

// Form finding of prestressed membranes. A sequence of form-finding steps:
// at the start of each step the shape reached so far becomes the reference of
// the elements of Lagrange type "UPDATED" (DOF results under key 0), then a
// Newton iteration brings the structure into equilibrium under its prestress
// and the loads of its load case. Optionally the prestress of listed membrane
// properties is adapted to the deformation after every step (stress adaption).
// A run with a restart file ends by writing the form-found model in input
// syntax ("Fofi_restart_file_<steps>.dat").
//
// With GEODESIC_LINES = 1 it computes geodesic lines on a triangulated
// membrane instead, optimizes them with prestressed trusses that slide in the
// surface, and cuts the membrane along them into new Parts (see
// AnalysisFormfinding_Geodesic.cpp).
//
// The coupled analysis drives it through define_EquationSystem,
// write_Configuration, write_Formfinding_Header and solve4FormfindingSteps.
class AnalysisFormfinding : public AnalysisBasis {
public:
    using NodeMatrix = boost::numeric::ublas::matrix<Node*>;

    // Stores the values; checks nothing, registers nothing.
    AnalysisFormfinding(int id, SolverLinBasis* solver, CompCase* comp_case, Domain* domain, OutputBasis* output,
                        int formfinding_steps, int max_iter_equilibrium, double equilibrium_accuracy,
                        LoadCurveBasis* homotopy_curve, int geodesic_lines, int num_geo,
                        const NodeMatrix& line_end_nodes, const std::vector<std::vector<Node*>>& given_line_nodes,
                        const std::vector<PropertyBasis*>& stress_adaption_properties, double lambda_max,
                        double mue_relax);
    ~AnalysisFormfinding() override;

    void solve_Yourself() override;
    using ProblemBasis::write_Configuration;

    // ------------------------------------------------ entry points of the coupled analysis
    // Activates the load case, numbers the equations and creates K, U, dU, R
    // and F (a repeated call releases the earlier objects).
    void define_EquationSystem();
    // The current mesh through the analysis' writer.
    void write_Configuration();
    void write_Formfinding_Header();
    // The step loop; U keeps growing over repeated calls.
    void solve4FormfindingSteps();

    // ------------------------------------------------ single operations
    // Copies of the domain's node and element lists, with their counts, into
    // the analysis; every operation that walks nodes or elements starts here.
    void get_Nodes_And_Elements();
    // One assembly of the tangent K and the residual R = F - F_int at U.
    void assemble_EquationSystem();
    // Switches the stress adaption on in the listed properties; a property
    // that is no membrane property ends the run.
    void activate_StressAdaption();
    // Adapts the prestress of the membrane elements of the listed properties.
    void update_Adapted_Prestress();
    // The form-found model as restart text (see the .cpp file).
    void write_RestartData();

    // Offered to other problems: K and the four vectors without activating
    // the load case or numbering equations; all five set to zero; the steps
    // on all membrane and truss properties switched to "UPDATED", with U
    // added to the node vector under `key` afterwards.
    void create_EquationSystem();
    void zero_EquationSystem();
    // Matrix, right-hand side and increment zeroed, the displacements stored
    // at the nodes, and the load vector assembled anew.
    void zero_System_And_Assemble_Loads();
    void solveAsOperator(int key);

    // ------------------------------------------------ geodesic lines and cutting
    // Approximation, optimization and cutting, with their log.
    void solve4GeodesicLines();
    // Membrane list (triangles only), distances and edge neighbours.
    void prepare_Data4Geodesic();
    // Distance field over the triangles from the node `source` (an end of
    // line k); where `warnings` is given, the warning of triangles the field
    // does not reach goes there.
    void approximate_Geodesic_Distances(int k, Node* source, std::vector<std::string>* warnings);
    // Node path from `start` down the distance field towards `end`; the
    // warnings of a trace that stops short go to `warnings`.
    std::vector<Node*> trace_Down_Distances(int k, Node* start, Node* end, std::vector<std::string>& warnings,
                                            const std::unordered_set<const Node*>& kept_Off = {});
    // Node path of line k: traced from each end down the other end's
    // distance field, the one kept chosen by the paths alone (see there),
    // off the paths of the lines traced before it. Returns the warnings of
    // the trace, for the log of the line.
    std::vector<std::string> trace_Geodesic_Line(int k);
    // The lines given node by node join the computed ones.
    void append_Given_Geodesic_Lines();
    // Paths laid anew near the lines' straightened form (each path
    // straightened on the surface): lines whose paths share a node, through
    // the mesh node nearest where their straightened lines cross, so that
    // they cross there at one node; lines whose paths run along a held
    // ridge they cross, or cross it far from where the line does, across it
    // at the ridge's node nearest the line. The lines before `computed`
    // are computed, the rest given node by node and kept.
    void reroute_Lines(int computed);
    // A warning for every line whose inner nodes the Dirichlet conditions of
    // the load case hold: the line cannot slide there, so it is not shortened.
    void warn_Held_Line_Nodes();
    // A warning for every optimized line that crosses held ridges at nodes
    // their holds keep from sliding along the ridge, where crossing
    // elsewhere on the ridge would shorten it notably: by how much.
    void warn_Lines_Held_On_Ridges();
    // A warning for every optimized line that runs through inner nodes held
    // in every direction and bends there: by how much it is longer than its
    // geodesic, which would pass them.
    void warn_Lines_Through_Posts();
    // A warning for every two lines given node by node whose paths run along
    // the same edges: they keep their nodes, so both are held there by the
    // sum of their pulls and bend there.
    void warn_Given_Lines_Sharing_Edges();
    // Starts the line search on the elastic membranes (see
    // ElementMembrane1::start_Sliding_Search), with the directors of the
    // surface where it starts; returns the membranes in the search.
    std::vector<ElementMembrane1*> slide_Membranes(const std::vector<ElementBasis*>& input_elements,
                                                   const LineSurface& surface);
    // Form finding with prestressed trusses along the lines.
    void perform_Optimization();
    // Before each optimization step: every inner line node free to slide is
    // put back on the surface where the optimization started (the nearest
    // point of its triangles), and its tangent plane for the step is taken
    // there (line_Planes); the `sliding` membranes measure their nodes'
    // motion off that surface from their nearest points anew.
    void place_On_Surface(const LineSurface& surface, const std::vector<ElementMembrane1*>& sliding);
    // Each line over free nodes straightened on the surface between its ends
    // (straight_Lines), before the first step.
    void straighten_Lines(const LineSurface& surface);
    // The tangents of the lines where they cross, for the step about to
    // start (crossing_Tangents).
    void take_Crossing_Tangents();
    // How far one form-finding increment of the membrane alone (prestress
    // and loads, no line trusses) from where the optimization starts moves a
    // node along its director, at most, in mean edge lengths of its
    // triangles: above surface_Motion_Limit the membrane as given is out of
    // balance and sinks off its surface whatever the lines do.
    double start_Imbalance(const std::vector<ElementBasis*>& input_elements, const LineSurface& surface);
    // The surface the lines were found on: a warning when a membrane node
    // ends farther from the membrane triangles where the optimization
    // started than surface_Motion_Limit times the mean edge length of its
    // triangles. Its advice follows `start_imbalance` (start_Imbalance): form
    // finding first for a membrane out of balance, the mesh laid along the
    // lines for one in balance that the lines drew along the surface.
    void warn_Surface_Motion(const LineSurface& surface, double start_imbalance);
    // Per line, its lengths where each optimization step starts and where the
    // last one ends: warns of lines the last step still shortened.
    void warn_Lines_Still_Shortening(const std::vector<std::vector<double>>& lengths,
                                     const std::vector<std::vector<double>>& ends);
    // Holds in place, from the next step on, the inner line nodes of every
    // membrane triangle the steps since `start` (the node displacements
    // before the first) left with less than a thousandth of its area; `fixed`
    // are the nodes held in every direction.
    void hold_Worn_Line_Nodes(int step, const std::vector<std::array<double, 3>>& start,
                              const std::unordered_set<const Node*>& fixed);
    static constexpr double surface_Motion_Limit = 0.05;
    // K and R = F - F_int of the line run: the loads, the line trusses (by
    // calc_And_Ass_Geo_Line_Truss, with `property`) and the input elements.
    void assemble_Line_System(const std::vector<ElementBasis*>& input_elements,
                              const std::vector<ElementBasis*>& trusses, PropertyTruss1* property);
    // Tangent and internal forces of one line truss into K and R.
    void calc_And_Ass_Geo_Line_Truss(ElementTruss1* truss, PropertyTruss1* property, GlobalMatrixBasis& K,
                                     GlobalVectorBasis& R);
    // Regions bounded by the lines become the domain's Parts.
    void cut_Along_Geodesic_Lines();
    // The membrane regions made the triangles joined over edges that no
    // line runs along, where the regions grown from the lines' sides are not
    // those (`state`: the cutting's element states, by element index).
    void bound_Regions_By_Every_Line(std::vector<int>& state);
    void update_Part_Data();

    const std::vector<ElementBasis*>& get_Membrane_Elements() const { return membrane_Elements; }
    const std::vector<double>& get_Node_Distances() const { return node_Distances; }
    const std::vector<std::vector<ElementBasis*>>& get_Element_Neighbours() const { return element_Neighbours; }
    const std::vector<std::vector<Node*>>& get_Line_Nodes() const { return line_Nodes; }
    const std::vector<std::vector<ElementBasis*>>& get_Region_Elements() const { return region_Elements; }
    const std::vector<int>& get_Element_Region() const { return element_Region; }
    int get_Truss_Count() const { return truss_Count; }
    // Index of a node in the domain's node list, of an element in its element
    // list (the work arrays of the geodesic lines use these, not the IDs).
    int node_Index(const Node* node) const;
    int element_Index(ElementBasis* element) const;

    // ------------------------------------------------ read access
    int get_Formfinding_Steps() const { return formfinding_Steps; }
    int get_Max_Iter_Equilibrium() const { return max_Iter_Equilibrium; }
    double get_Equilibrium_Accuracy() const { return equilibrium_Accuracy; }
    int get_Geodesic_Lines() const { return geodesic_Lines; }
    int get_Num_Geo() const { return num_Geo; }
    const NodeMatrix& get_Line_End_Nodes() const { return line_End_Nodes; }
    const std::vector<std::vector<Node*>>& get_Given_Line_Nodes() const { return given_Line_Nodes; }
    // The number of each given line among the GEO_LINE lines of the input
    // (from 1, in the order given), where repeated ones were dropped; the
    // warnings name the lines by them. Without them the lines count from 1.
    void set_Given_Line_Numbers(const std::vector<int>& numbers) { given_Line_Numbers = numbers; }
    const std::vector<PropertyBasis*>& get_Stress_Adaption_Properties() const { return stress_Adaption_Properties; }
    double get_Lambda_Max() const { return lambda_Max; }
    double get_Mue_Relax() const { return mue_Relax; }
    LoadCurveBasis* get_Homotopy_Curve() const { return homotopy_Curve; }
    GlobalVectorBasis* get_Displacements() const { return displacements; }
    GlobalVectorBasis* get_RHS() const { return rhs_Vector; }
    GlobalSparseMatrixBasis* get_System_Matrix() const { return system_Matrix; }

private:
    void release_EquationSystem();
    // U and the coupled DOFs' offsets from the displacements the nodes carry.
    void start_From_Carried_Displacements();
    // The Newton iteration of one step, one table row per iteration;
    // returns the number of iterations.
    int equilibrium_Iterations(int step);
    // Ends the run when the residual norm rn of an iteration has run away
    // from the first one of its step, taken at least as `floor` (see
    // residual_Diverged), dn < 0 (the increment not solved yet), or when the
    // increment norm dn is not finite; `function` heads the error.
    void check_Divergence(const char* function, const char* what, int step, int iteration, double first,
                          double floor, double rn, double dn) const;
    void write_Step_Header(int step);
    // The displacement of every node of the list (DISP_X, DISP_Y, DISP_Z of
    // the solution; 0 where a node lacks the DOF).
    std::vector<std::array<double, 3>> node_Displacements();
    // Logs the largest motion of a node from `start` (node_Displacements at
    // the step's start) and the node: a shape that has settled under its
    // prestress may still slide within its surface from step to step.
    void log_Step_Motion(const std::vector<std::array<double, 3>>& start);
    void write_Volumes();
    void write_Step_Results(int step);
    void write_Final_Summary(int steps);
    // Restart data of a model with elements that keep their reference
    // ("TOTAL", see takes_Found_Shape): splits the nodes they share with
    // elements that take the found shape and ties the halves together.
    void split_Mixed_Nodes();
    // The restart data makes the found shape the element's reference
    // (else it keeps its reference and its nodes carry the displacement).
    bool takes_Found_Shape(ElementBasis* element) const;
    // The Newton iteration of one optimization step (convergence tested on
    // the increment norm): the line ends held where the optimization
    // started, the inner line nodes kept in their tangent planes, the
    // reactions of both left out of the residual; returns the iterations.
    // With `cut_Back`, a correction that would fold a membrane triangle is
    // cut back to where every triangle keeps half its area.
    int geodesic_Iterations(int step, const std::vector<ElementBasis*>& input_elements,
                            const std::vector<ElementBasis*>& trusses, PropertyTruss1* property, bool& converged,
                            bool cut_Back = false);
    // Removes and deletes the optimization's trusses and their Part, property
    // and material; the domain holds its input elements again.
    void remove_Line_Trusses(std::vector<ElementBasis*>& trusses, PropertyTruss1* property, Part* part,
                             MaterialBasis* material);

    Domain* domain;
    int formfinding_Steps;
    int max_Iter_Equilibrium;
    double equilibrium_Accuracy;
    LoadCurveBasis* homotopy_Curve;  // read by no operation
    CompCase* comp_Case;
    SolverLinBasis* solver;
    int geodesic_Lines;
    int num_Geo;
    NodeMatrix line_End_Nodes;
    std::vector<std::vector<Node*>> given_Line_Nodes;
    std::vector<int> given_Line_Numbers;
    std::vector<PropertyBasis*> stress_Adaption_Properties;
    double lambda_Max;
    double mue_Relax;

    GlobalSparseMatrixBasis* system_Matrix;
    GlobalVectorBasis* load_Vector;
    GlobalVectorBasis* displacements;
    GlobalVectorBasis* rhs_Vector;
    GlobalVectorBasis* increment_Vector;

    // The domain's lists, taken by get_Nodes_And_Elements.
    std::vector<Node*> nodes;
    int n_nodes;
    std::vector<ElementBasis*> elements;
    int n_elements;

    // Work data of the geodesic lines, indexed by node and element index.
    std::vector<ElementBasis*> membrane_Elements;
    std::vector<double> node_Distances;
    std::vector<std::vector<ElementBasis*>> element_Neighbours;
    std::vector<std::vector<Node*>> line_Nodes;
    int truss_Count;
    std::vector<std::vector<ElementBasis*>> region_Elements;
    std::vector<int> element_Region;
    std::unordered_map<const Node*, int> node_Indices;
    std::unordered_map<const ElementBasis*, int> element_Indices;
    // Start and end nodes of all lines: held in place during the optimization.
    std::vector<const Node*> line_Ends;
    // The unit normal of the tangent plane an inner line node slides in
    // during the current optimization step; empty outside the optimization.
    std::unordered_map<const Node*, std::array<double, 3>> line_Planes;
    // Where lines cross (a node inner to two or more lines): per node and
    // line, the unit tangent of that line at the node in its plane for the
    // step. The line's trusses pull the node across the line only, so that
    // every line runs straight through the node (see
    // calc_And_Ass_Geo_Line_Truss); empty where no lines cross.
    std::map<std::pair<const Node*, int>, std::array<double, 3>> crossing_Tangents;
    // Each line straightened on the surface where the optimization starts,
    // its points in the order of its path (see take_Crossing_Tangents); none
    // for a line over nodes held in some directions, and empty outside the
    // optimization.
    std::vector<std::vector<std::array<double, 3>>> straight_Lines;
    // Inner line nodes held in some axes: the directions, in their free
    // axes, they do not move in during the current step (the surface normal
    // where the step puts them, and across a ridge the normals of the
    // triangles there; see across_At).
    std::unordered_map<const Node*, std::vector<std::array<double, 3>>> partly_Held_Across;
    // The line of each truss of the optimization.
    std::unordered_map<const ElementBasis*, int> truss_Lines;
    // The trusses that pull harder than their line's tension: by how many
    // times (see ridge_Crossing_Runs).
    std::unordered_map<const ElementBasis*, double> truss_Pull;
    // The Parts "dummy" made by the cutting; the elements point to them.
    std::vector<std::unique_ptr<Part>> new_Parts;
};

#endif
