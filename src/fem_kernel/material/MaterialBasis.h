#ifndef OLVEX_FEM_KERNEL_MATERIAL_MATERIALBASIS_H
#define OLVEX_FEM_KERNEL_MATERIAL_MATERIALBASIS_H

// The abstract constitutive model.
//
// Conventions shared by every material and element:
// - Material mode (stress state of the strain vector):
//     0 one-dimensional (Voigt size 1: 11)
//     1 plane stress    (Voigt size 3: 11, 22, 12)
//     2 plane strain    (Voigt size 3: 11, 22, 12)
//     3 three-dimensional (Voigt size 6: 11, 22, 33, 23, 13, 12)
//     4 reserved: no material and no conversion supports it
// - Conjugate work pair: 0 Green-Lagrange strain / second Piola-Kirchhoff
//   stress (the only one implemented), 1 Euler-Almansi / Cauchy (rejected).
// - Tangent matrices act on engineering shear strains (gamma12 = 2 E12): the
//   shear diagonal of an elastic matrix holds the shear modulus G.
// - Stress vectors hold the tensor components (S12, not 2 S12).
// - Each material states how it reads the shear entries of the strain it is
//   given; a material may change them in the caller's vector.
//
// The calculation operations share their first five arguments: work pair,
// strain (in/out), material mode, evaluation point of the integration point
// (may be null for materials without per-point state) and the element that
// asks (passed through only). The remaining arguments are outputs.

#include "output/LogSinks.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <string>
#include <vector>

class ElementBasis;
class EvalPtBasis;

class MaterialBasis {
public:
    typedef boost::numeric::ublas::vector<double> Vector;
    typedef boost::numeric::ublas::matrix<double> Matrix;
    // Voigt form of a three-dimensional elasticity tensor, fixed capacity 6 x 6.
    typedef boost::numeric::ublas::bounded_matrix<double, 6, 6> Matrix6;
    // Fourth-order tensor indexed [i][j][k][l]; the caller creates it 3x3x3x3.
    typedef std::vector<std::vector<std::vector<std::vector<double> > > > Tensor4;
    // Per-point vectors under int keys (key 0: prestress from form finding).
    typedef std::map<int, Vector> StoredVectors;

    explicit MaterialBasis(int id);
    virtual ~MaterialBasis();

    int get_ID() const { return ID; }

    // ---- calculation operations --------------------------------------
    // Default: for work pair 0, calc_Tangent_Modulus then calc_Stress.
    virtual void calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode,
                                                 EvalPtBasis* evalPt, ElementBasis* element,
                                                 Matrix& tangent, Vector& stress);
    // Default: fails.
    virtual void calc_Tangent_Modulus(int workPair, Vector& strain, int matMode,
                                      EvalPtBasis* evalPt, ElementBasis* element, Matrix& tangent);
    // Default: fails.
    virtual void calc_Stress(int workPair, Vector& strain, int matMode,
                             EvalPtBasis* evalPt, ElementBasis* element, Vector& stress);

    // Former interface, kept only to fail with a pointer to the new one.
    virtual void comp_Tangent_Modulus_Voigt(int workPair, Vector& strain, int matMode, Matrix& tangent);
    virtual void comp_Tangent_Modulus_Voigt_light(int workPair, int matMode, Matrix& tangent);
    virtual void comp_Stress_Voigt(int workPair, Vector& strain, int matMode, Vector& stress);

    // Default: calc_Tangent_Modulus, then trans_D_Voigt2Tensor.
    virtual void calc_Tangent_Modulus_Tensor(int workPair, Vector& strain, int matMode,
                                             EvalPtBasis* evalPt, ElementBasis* element,
                                             Tensor4& tangent);
    // Default: calc_Stress, then trans_PK2_Voigt2Tensor.
    virtual void calc_Stress_Tensor(int workPair, Vector& strain, int matMode,
                                    EvalPtBasis* evalPt, ElementBasis* element, Matrix& stress);

    // Former interface, kept only to fail.
    virtual void comp_Tangent_Modulus_Tensor(int workPair, Vector& strain, int matMode, Tensor4& tangent);
    virtual void comp_Stress_Tensor(int workPair, Vector& strain, int matMode, Matrix& stress);

    // ---- evaluation points --------------------------------------------
    // A new evaluation point (owned by the caller) holding the given stored
    // vectors, or null. Default: fails.
    virtual EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId,
                                            StoredVectors storedVectors);
    // A new evaluation point (owned by the caller), or null when the material
    // keeps no state per point. Default: fails.
    virtual EvalPtBasis* initialize_Eval_Pt(int workPair, int matMode, int evalPtId);

    // ---- conversions between Voigt and tensor form (shared) -----------
    // Three-dimensional only: D(I(i,j), I(k,l)) = C[i][j][k][l], no factors.
    virtual void trans_D_Tensor2Voigt(const Tensor4& tensor, Matrix6& voigt);
    // Writes C_abcd = D(I(a,b), I(c,d)) with all minor and major symmetries
    // (for a symmetric D). Modes 1 and 2 touch only indices 0 and 1.
    virtual void trans_D_Voigt2Tensor(int matMode, const Matrix& voigt, Tensor4& tensor);
    // Stress tensor to Voigt vector (resized to the Voigt size of the mode).
    virtual void trans_PK2_Tensor2Voigt(int matMode, const Matrix& tensor, Vector& voigt);
    // Voigt vector to symmetric stress tensor (resized to 1x1, 2x2 or 3x3).
    virtual void trans_PK2_Voigt2Tensor(int matMode, const Vector& voigt, Matrix& tensor);

    // ---- identification -------------------------------------------------
    // The engineering constant named by the key. Default: fails.
    virtual double get_Eng_Constant(std::string key);
    // get_Eng_Constant of "E", "Nu" and "Xsi", in that order, for callers
    // that need the three at every integration point; an isotropic material
    // hands its fields over without naming them.
    virtual void get_E_Nu_Xsi(double& e, double& nu, double& xsi);
    // True for materials whose response is nonlinear in the strain.
    virtual bool is_Nonlinear() = 0;
    // The work pair the material expects. Default: fails.
    virtual int get_Conjungate_Work_Pair();
    // The material's type name. Default: fails.
    virtual std::string get_Mat_Type();

    // Voigt size of a material mode: 1, 3, 3, 6 for modes 0 to 3, 0 otherwise.
    static int voigt_Size(int matMode);

protected:
    // Logs the usual lines of a rejected work pair (1, or any other value but
    // 0) and ends the run; does nothing for work pair 0.
    static void check_Work_Pair(int workPair);

    // Failure lines shared by the materials, for OLVEX_FAIL_LINES.
    // A mode outside 0..4: "The requested stress-strain-relation is not available."
    static olvex_log::Lines unknown_Mode_Lines();
    // A mode the material does not provide: "The requested Elasticity Tensor is not available yet."
    static olvex_log::Lines mode_Not_Available_Lines();
    // "Size of strain tensor does not fit to the specified stress-strain-relation!"
    static olvex_log::Lines strain_Size_Lines();

    // Hooke's law of an isotropic material (Young's modulus e, Poisson's ratio
    // nu) in the Voigt form of a mode, acting on engineering shear strains:
    // 0 [E], 1 plane stress, 2 plane strain, 3 three-dimensional; any other
    // mode gives an empty matrix.
    static Matrix isotropic_Elastic_Matrix(int matMode, double e, double nu);
    // The stored constants of the isotropic materials by key ("Rho", "E",
    // "Nu", "Alpha_T", "Xsi", compared in this order). Any other key logs
    // "<material> has the following data:", "Rho, Alpha_T, Xsi",
    // "get_Eng_Constant has been called with another string." and " ", and
    // ends the run.
    static double isotropic_Eng_Constant(const std::string& key, const char* material, double rho,
                                         double e, double nu, double alphaT, double xsi);

    int ID;
};

#endif
