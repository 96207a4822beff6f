#ifndef OLVEX_CONTROL_ANALYSIS_CUTTING_PATTERN_ANALYSISCUTTINGPATTERN_H
#define OLVEX_CONTROL_ANALYSIS_CUTTING_PATTERN_ANALYSISCUTTINGPATTERN_H

#include "control/analysis/AnalysisBasis.h"
#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <array>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

class Domain;
class CompCase;
class Part;
class SolverLinBasis;
class BcDirichletBasis;
class BcDirichletBlock;
class ElementMembrane1;
class GlobalSparseMatrixBasis;
class GlobalVectorBasis;

// Cutting patterns: every listed membrane part (a pattern) is flattened into
// the xy plane and compensated for its prestress, the patterns are arranged side by side in one row along x and
// written through the analysis' writer, and a restart file
// ("CutPat_restart_file_0.dat") holds the arranged patterns with the
// displacements that mount them back on the form.
//
// The analysis changes the model for good: nodes where parts meet are split,
// every pattern gets its own property copies, the nodes move to the pattern
// geometry and the load case holds other Dirichlet blocks afterwards.
//
// Node data handed from step to step: node vector 4 (PROJ_VEC) is the
// flattened position minus the reference coordinates; the DOF results under
// key 1 the compensation displacement (later the arranged displacement).
class AnalysisCuttingPattern : public AnalysisBasis {
public:
    // Stores the values and registers the analysis with its domain.
    AnalysisCuttingPattern(int id, int max_iter_equilibrium, double equilibrium_accuracy, CompCase* comp_case,
                           Domain* domain, OutputBasis* output, const std::vector<Part*>& patterns,
                           SolverLinBasis* solver, const std::vector<int>& bc_configurations, int relaxation,
                           int flattening_area);
    // Frees the equation system; the model objects it made belong to the model.
    ~AnalysisCuttingPattern() override;

    void solve_Yourself() override;

    // Another problem on the same domain changes the model: nothing to do
    // here, the cutting pattern is computed once from the model it finds.
    void set_Status_2_Sys_Mat_Sparsity_Changed() override {}
    void set_Status_2_Sys_Mat_Content_Changed() override {}
    void set_Status_2_RHS_Changed() override {}

    // ------------------------------------------------ the steps, in run order
    // Pattern elements, node splitting where parts meet, pattern nodes, other
    // nodes and one property copy per pattern and property.
    void prepare_Data4Analysis();
    // Projection of every pattern onto its plane, turned into z = 0 with its
    // support line along +x (node vector 4).
    void comp_InitialFlattening();
    // The load case's blocks set aside, the flattening supports in their place
    // and the equation system of the flattening.
    void prepare_Domain4Analysis();
    // Compensation of the flattening; no iteration with an accuracy bound of
    // 1.0 or more.
    // Relaxation (with RELAXATION 1) and optimized patterning, each a Newton
    // iteration on the increment norm; the result is the accumulated
    // displacement in the DOF results under key 1.
    void comp_OptimizedFlattening();
    // Area-weighted mean of the form's first local axis mapped into the
    // pattern (fibre 1) and fibre 1 x e_z (fibre 2), set in every property of
    // the pattern. A fibre leaving the xy plane by more than the accuracy
    // ends the run.
    void comp_FiberDirection(size_t pattern, Part* part, boost::numeric::ublas::matrix<double>& fibres);
    // Arrangement and result output.
    void write_Configuration();
    // The restart file of the arranged patterns.
    void write_RestartData();

    // Principal-axes turn of every pattern and the row layout (DOF results key 1).
    void arrange_Patterns();
    // The fixed and the guide node of a pattern by its support type; an
    // unknown type ends the run.
    void choose_Support_Nodes(size_t pattern, Node*& fixed, Node*& guide);
    // Copies of the domain's lists, with their counts.
    void get_Nodes_And_Elements(int& n_nodes, std::vector<Node*>& nodes, int& n_elements,
                                std::vector<ElementBasis*>& elements);

    // ------------------------------------------------ read access
    const std::vector<std::vector<ElementMembrane1*>>& get_Pattern_Elements() const { return pattern_Elements; }
    const std::vector<std::vector<Node*>>& get_Pattern_Nodes() const { return pattern_Nodes; }
    const std::vector<Node*>& get_Other_Nodes() const { return other_Nodes; }
    // Per split node, in the order of the domain's node list: the node and its copies.
    const std::vector<std::pair<Node*, std::vector<Node*>>>& get_Node_Copies() const { return node_Copies; }
    const std::vector<BcDirichletBlock*>& get_Saved_Dirichlet_Blocks() const { return saved_Dirichlet_Blocks; }
    int get_Relaxation() const { return relaxation; }
    int get_Flattening_Area() const { return flattening_Area; }

    // The pair (i, j) of positions farthest apart that a scan over all pairs
    // (i outer, j inner, a strictly larger distance replacing the pair)
    // finds first; (0, 0) when all positions coincide. Only the points of
    // the positions' convex hull in the x-y plane are scanned.
    static std::pair<size_t, size_t> farthest_Pair_Of(const std::vector<std::array<double, 3>>& at);

private:
    // The lines of a failure of one pattern in one step: the heading names
    // the step, then the pattern's part, what went wrong and "Exit!!".
    olvex_log::Lines pattern_Failure(const char* step, size_t pattern, const char* what) const;
    // The farthest pair of the pattern's flattened positions (support type 4).
    void farthest_Pair(size_t pattern, Node*& fixed, Node*& guide);
    Node* copy_Node(Node* node, int wanted_id);
    // The patterns named by their Part IDs as the model now groups its
    // elements (a line run of the same run makes the Parts it cuts); a
    // pattern whose Part holds no element ends the run.
    void find_Pattern_Parts();
    // Every node moved to where it stands, its coordinates plus the
    // displacement it carries, with zero results: the form to cut.
    void move_Nodes_To_Form();
    // Pattern positions (3 x n): coordinates + node vector 4 + key-1 results.
    boost::numeric::ublas::matrix<double> pattern_Positions(ElementMembrane1* element) const;
    // Up to max_Iter_Equilibrium Newton steps while the increment norm is
    // above the accuracy; returns the number of steps. An iteration whose
    // residual runs away ends the run, naming `name` and the pattern with
    // the largest residual.
    // `end` receives the norms of the last step (both 0 when none ran).
    struct LoopEnd {
        int iterations = 0;
        double increment_norm = 0.0, rhs_norm = 0.0;
    };
    int newton_Iteration(const char* name, const std::function<void()>& element_step,
                         const std::function<void(int, double, double)>& log_row, LoopEnd* end = nullptr);
    // The facets of every pattern that are turned against the pattern's own
    // orientation (the sign in z = 0 that most of its area has, each element
    // taken with its node order) or have no area: one line per such
    // pattern naming the elements; empty when every pattern is sound.
    olvex_log::Lines folded_Facets() const;
    // The pattern whose DOFs carry the largest part of the vector.
    size_t pattern_With_Largest(GlobalVectorBasis& vec);

    Domain* domain;
    int max_Iter_Equilibrium;
    double equilibrium_Accuracy;
    CompCase* comp_Case;
    std::vector<Part*> patterns;
    SolverLinBasis* solver;
    std::vector<int> bc_Configurations;
    int relaxation;
    int flattening_Area;
    std::vector<std::vector<ElementMembrane1*>> pattern_Elements;
    std::vector<std::pair<Node*, std::vector<Node*>>> node_Copies;
    std::vector<std::vector<Node*>> pattern_Nodes;
    std::vector<Node*> other_Nodes;
    std::vector<BcDirichletBlock*> saved_Dirichlet_Blocks;
    // Why the patterns computed are not sound (a patterning loop stopped
    // short of the accuracy, folded facets): reported, and the run ended,
    // once the patterns and the restart data are written.
    olvex_log::Lines pattern_Faults;
    // The block of flattening supports (out of the load case once the
    // patterns are flat) and the conditions no block owns any more: those of
    // that block and the zero-value ones that the restart text replaces by
    // moves back to the form. Freed with the analysis.
    std::unique_ptr<BcDirichletBlock> flattening_Block;
    std::vector<std::unique_ptr<BcDirichletBasis>> owned_Conditions;
    GlobalSparseMatrixBasis* system_Matrix;
    GlobalVectorBasis* flattening_Displacements;
    GlobalVectorBasis* rhs_Vector;
    GlobalVectorBasis* increment_Vector;
    GlobalVectorBasis* result_Displacements;
};

#endif
