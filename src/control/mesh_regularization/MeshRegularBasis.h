#ifndef OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARBASIS_H
#define OLVEX_CONTROL_MESH_REGULARIZATION_MESHREGULARBASIS_H

#include "control/ProblemBasis.h"

// A mesh regularization: a problem that moves nodes of its mesh to improve
// the element shapes. It runs as a masterjob of its own, or inside an
// analysis (linear statics runs its regularizations before it assembles the
// stiffness). Each method (Laplace smoothing, MSR) is a derived class.
class MeshRegularBasis : public ProblemBasis {
public:
    explicit MeshRegularBasis(int id) : ProblemBasis(id) {}
    ~MeshRegularBasis() override {}

    // Moves nodes of the mesh by the method of the derived class.
    virtual void perform_Mesh_Regularization() = 0;

    // As a masterjob the problem is the regularization itself.
    void solve_Yourself() override { perform_Mesh_Regularization(); }
};

#endif
