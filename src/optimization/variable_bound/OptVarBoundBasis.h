#ifndef OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUNDBASIS_H
#define OLVEX_OPTIMIZATION_VARIABLE_BOUND_OPTVARBOUNDBASIS_H

#include "optimization/OptVector.h"

#include <string>
#include <vector>

class OutputBasis;

namespace Opt {

class OptDesVarBasis;

// A variable bound: limits where the design update may take a design
// variable. enforce_Bound shortens or reverses the variable's pending update
// so that the variable ends at the limit. A bound reaches the variable only
// through the variable's position, initial value, direction and update.
class OptVarBoundBasis {
public:
    explicit OptVarBoundBasis(int id) : ID(id) {}
    virtual ~OptVarBoundBasis() {}
    OptVarBoundBasis(const OptVarBoundBasis&) = delete;
    OptVarBoundBasis& operator=(const OptVarBoundBasis&) = delete;

    // How many corrections were made (0: the bound holds).
    virtual int enforce_Bound(OptDesVarBasis* variable) = 0;
    // Signed distance of the variable's position to the bound; the base ends
    // the run.
    virtual double distance2Bound(OptDesVarBasis* variable);
    // Whether distance2Bound gives a distance (only then can a variable-bound
    // response measure the bound).
    virtual bool measures_Distance() const { return false; }
    // The OPT-BOUND type keyword of the bound's kind.
    virtual const char* type_Keyword() const = 0;
    // Draws the bound once (data type VARIABLE_BOUND) for every writer.
    virtual void write_Bound_Geometry(const std::vector<OutputBasis*>& writers, int step) = 0;

    int get_ID() const { return ID; }

protected:
    int ID;
};

// The bounds on the scalar update of a variable.
class OptVarBound1dBasis : public OptVarBoundBasis {
public:
    explicit OptVarBound1dBasis(int id) : OptVarBoundBasis(id) {}
};

// The bounds in space; inner: the variable must stay inside (or on the
// allowed side), else outside.
class OptVarBound3dBasis : public OptVarBoundBasis {
public:
    OptVarBound3dBasis(int id, bool inner) : OptVarBoundBasis(id), inner(inner), written(false) {}
    bool is_Inner() const { return inner; }

protected:
    // One mesh of the bound: the corner points (node k is corners[k], k
    // from 0) and the elements on them (node numbers from 1 within the
    // mesh), all of the kind `element_type`. Each writer numbers them after
    // the variable-bound nodes and elements it already holds, so that the
    // meshes of several bounds do not share nodes; a bound drawn alone keeps
    // the numbers from 1.
    void draw_Mesh(const std::vector<OutputBasis*>& writers, int step, const std::vector<std::vector<double>>& corners,
                   const std::vector<std::vector<int>>& elements, const std::string& mesh_name,
                   int element_type) const;

    bool inner;
    bool written;
};

}  // namespace Opt

#endif
