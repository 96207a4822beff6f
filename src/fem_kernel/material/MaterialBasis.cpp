/*
 * Supplies what the constitutive models share: elastic matrices and constants of isotropic
 * materials, the work pair check, and conversions between Voigt and tensor form. The tensor
 * calculations run the virtual Voigt calculation first and pass its result to the matching
 * conversion, so a material that overrides the Voigt methods gets the tensor forms with them.
 * Operations without a usable default end the run with a message. The conversions work on their
 * arguments alone, and the pair tables and voigt_Index_3D must describe the same Voigt order.
 */
#include "fem_kernel/material/MaterialBasis.h"

#include "output/LogSinks.h"

namespace {

// Voigt index pairs (i, j) in three dimensions: 11, 22, 33, 23, 13, 12.
const int kPair3D[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
// Voigt index pairs in the plane modes: 11, 22, 12.
const int kPair2D[3][2] = {{0, 0}, {1, 1}, {0, 1}};

// Voigt index of the symmetric pair (i, j) in three dimensions.
int voigt_Index_3D(int i, int j) {
    if (i == j) return i;
    // Ordering the pair lets the tests below handle both halves of the tensor: (2, 1) becomes (1,
    // 2) and gives 3.
    if (i > j) { const int t = i; i = j; j = t; }
    if (i == 1 && j == 2) return 3;
    if (i == 0 && j == 2) return 4;
    // For indices 0 to 2 only the pair (0, 1) is left. The range is not tested, so callers must
    // keep to it.
    return 5;
}

// True when every index of the fourth-order tensor up to n - 1 exists.
bool tensor_Covers(const MaterialBasis::Tensor4& tensor, int n) {
    const size_t m = static_cast<size_t>(n);
    // The nested vectors can differ in length, so each level is measured before it is indexed.
    // Larger tensors pass, as only the leading n indices matter.
    if (tensor.size() < m) return false;
    for (size_t i = 0; i < m; ++i) {
        if (tensor[i].size() < m) return false;
        for (size_t j = 0; j < m; ++j) {
            if (tensor[i][j].size() < m) return false;
            for (size_t k = 0; k < m; ++k)
                if (tensor[i][j][k].size() < m) return false;
        }
    }
    return true;
}

// The lines that refuse an elasticity tensor smaller than n x n x n x n.
olvex_log::Lines tensor_Size_Lines(const char* where, int n) {
    return {olvex_log::format("Error in MaterialBasis::%s:", where),
            olvex_log::format("The elasticity tensor has to be at least %d x %d x %d x %d.", n, n, n, n), " "};
}

// The lines that refuse an argument whose size does not fit the mode.
olvex_log::Lines argument_Size_Lines(const char* where, const char* what) {
    return {olvex_log::format("Error in MaterialBasis::%s:", where),
            olvex_log::format("The size of the %s does not fit to the specified stress-strain-relation!", what), " "};
}

// Mode 4 in a conversion is no failure: a note on the debug channel.
void note_Mode_4() {
    rDebug("The requested Elasticity Tensor is not available yet.");
    rDebug(" ");
}

const olvex_log::Lines kNotDefined = {"Not defined yet - please update your material",
                                      "Will be changed to a pure virutal funciton soon"};

const olvex_log::Lines kFormerInterface = {"Newest Version: OLVEX Meeting 16/11/2009",
                                           "Please update your element routines",
                                           "Will be changed to a pure virutal funciton soon"};

}  // namespace

MaterialBasis::MaterialBasis(int id) : ID(id) {}

MaterialBasis::~MaterialBasis() {}

// Mode 4 also yields 0, the mark of an unknown mode. The conversions therefore test for mode 4
// before they call this; otherwise it would end the run instead of leaving a debug note.
int MaterialBasis::voigt_Size(int matMode) {
    switch (matMode) {
        case 0: return 1;
        case 1:
        case 2: return 3;
        case 3: return 6;
        default: return 0;
    }
}

// The conversions write these three lines alone; the materials' own mode
// checks put their heading above them.
olvex_log::Lines MaterialBasis::unknown_Mode_Lines() {
    return {"The requested stress-strain-relation is not available.",
            "It is either not implemented or makes no sense to use.", " "};
}

olvex_log::Lines MaterialBasis::mode_Not_Available_Lines() {
    return {"The requested Elasticity Tensor is not available yet.", " "};
}

olvex_log::Lines MaterialBasis::strain_Size_Lines() {
    return {"Size of strain tensor does not fit to the specified stress-strain-relation!", " "};
}

MaterialBasis::Matrix MaterialBasis::isotropic_Elastic_Matrix(int matMode, double e, double nu) {
    // Example with e = 210 and nu = 0.3: g = 210 / 2.6 = 80.77 and a = 210 / (0.4 * 1.3) = 403.85.
    // At nu = 0.5 the divisor of a is zero, so modes 2 and 3 need another value; modes 0 and 1 do
    // not use a.
    const double g = e / (2.0 * (1.0 + nu));
    const double a = e / ((1.0 - 2.0 * nu) * (1.0 + nu));
    switch (matMode) {
        case 0:
            return Matrix(1, 1, e);
        case 1: {
            Matrix d(3, 3, 0.0);
            // Plane stress has no stress normal to the plane, which turns the divisor into 1 - nu
            // * nu. With e = 210 and nu = 0.3 the diagonal is 210 / 0.91 = 230.77 and the coupling
            // 69.23.
            d(0, 0) = d(1, 1) = e / (1.0 - nu * nu);
            d(0, 1) = d(1, 0) = nu * e / (1.0 - nu * nu);
            d(2, 2) = g;
            return d;
        }
        case 2: {
            Matrix d(3, 3, 0.0);
            // These are the in-plane entries of the three-dimensional law, since the strain normal
            // to the plane is zero. The same numbers give 0.7 * 403.85 = 282.69 and 0.3 * 403.85 =
            // 121.15.
            d(0, 0) = d(1, 1) = (1.0 - nu) * a;
            d(0, 1) = d(1, 0) = nu * a;
            d(2, 2) = g;
            return d;
        }
        case 3: {
            Matrix d(6, 6, 0.0);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) d(i, j) = (i == j) ? (1.0 - nu) * a : nu * a;
            // Algebraically this is g again: 0.5 * 0.4 * 403.85 = 80.77. It must stay the plain
            // shear modulus because the matrix acts on engineering shear strains.
            for (int i = 3; i < 6; ++i) d(i, i) = 0.5 * (1.0 - 2.0 * nu) * a;
            return d;
        }
        default:
            // An unsupported mode is not refused here; the caller has to recognise the empty
            // matrix or check the mode itself.
            return Matrix();
    }
}

double MaterialBasis::isotropic_Eng_Constant(const std::string& key, const char* material,
                                             double rho, double e, double nu, double alphaT,
                                             double xsi) {
    // Keys must match exactly, including upper and lower case.
    if (key == "Rho") return rho;
    if (key == "E") return e;
    if (key == "Nu") return nu;
    if (key == "Alpha_T") return alphaT;
    if (key == "Xsi") return xsi;
    OLVEX_FAIL_LINES(olvex_log::format("Error in %s::get_Eng_Constant:", material),
                     olvex_log::format("%s has the following data:", material), "Rho, Alpha_T, Xsi",
                     "get_Eng_Constant has been called with another string.", " ");
}

void MaterialBasis::check_Work_Pair(int workPair) {
    if (workPair == 0) return;
    if (workPair == 1)
        OLVEX_FAIL_LINES("Error in MaterialBasis::check_Work_Pair:", "EA_Cauchy: not implemented yet", " ");
    OLVEX_FAIL_LINES("Error in MaterialBasis::check_Work_Pair:", "The requested conjungated work pair is not available",
                     "It is either not implemented or makes no sense to use");
}

void MaterialBasis::calc_Tangent_Modulus_And_Stress(int workPair, Vector& strain, int matMode,
                                                    EvalPtBasis* evalPt, ElementBasis* element,
                                                    Matrix& tangent, Vector& stress) {
    check_Work_Pair(workPair);
    // The tangent comes first because calc_Stress may rewrite the shear entries of the strain in
    // place; in the other order the tangent would see the altered strain. The literal 0 is the
    // only work pair that gets past the check.
    calc_Tangent_Modulus(0, strain, matMode, evalPt, element, tangent);
    calc_Stress(0, strain, matMode, evalPt, element, stress);
}

void MaterialBasis::calc_Tangent_Modulus(int, Vector&, int, EvalPtBasis*, ElementBasis*, Matrix&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::calc_Tangent_Modulus", kNotDefined));
}

void MaterialBasis::calc_Stress(int, Vector&, int, EvalPtBasis*, ElementBasis*, Vector&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::calc_Stress", kNotDefined));
}

void MaterialBasis::comp_Tangent_Modulus_Voigt(int, Vector&, int, Matrix&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::comp_Tangent_Modulus_Voigt", kFormerInterface));
}

void MaterialBasis::comp_Tangent_Modulus_Voigt_light(int, int, Matrix&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::comp_Tangent_Modulus_Voigt_light", kFormerInterface));
}

void MaterialBasis::comp_Stress_Voigt(int, Vector&, int, Vector&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::comp_Stress_Voigt", kFormerInterface));
}

void MaterialBasis::calc_Tangent_Modulus_Tensor(int workPair, Vector& strain, int matMode,
                                                EvalPtBasis* evalPt, ElementBasis* element,
                                                Tensor4& tangent) {
    Matrix voigt;
    calc_Tangent_Modulus(workPair, strain, matMode, evalPt, element, voigt);
    // Unlike the stress conversion, this one does not size its output: the caller must pass a
    // tensor that already has the extents of the mode.
    trans_D_Voigt2Tensor(matMode, voigt, tangent);
}

void MaterialBasis::calc_Stress_Tensor(int workPair, Vector& strain, int matMode,
                                       EvalPtBasis* evalPt, ElementBasis* element, Matrix& stress) {
    Vector voigt;
    calc_Stress(workPair, strain, matMode, evalPt, element, voigt);
    trans_PK2_Voigt2Tensor(matMode, voigt, stress);
}

void MaterialBasis::comp_Tangent_Modulus_Tensor(int, Vector&, int, Tensor4&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::comp_Tangent_Modulus_Tensor", kFormerInterface));
}

void MaterialBasis::comp_Stress_Tensor(int, Vector&, int, Matrix&) {
    OLVEX_FAIL_LINES(olvex_log::headed("MaterialBasis::comp_Stress_Tensor", kFormerInterface));
}

EvalPtBasis* MaterialBasis::initialize_Eval_Pt(int, int, int, StoredVectors) {
    OLVEX_FAIL_LINES("Error in MaterialBasis::initialize_Eval_Pt:", "Not defined yet - please update your material");
}

EvalPtBasis* MaterialBasis::initialize_Eval_Pt(int, int, int) {
    OLVEX_FAIL_LINES("Error in MaterialBasis::initialize_Eval_Pt:", "Not defined yet - please update your material");
}

void MaterialBasis::trans_D_Tensor2Voigt(const Tensor4& tensor, Matrix6& voigt) {
    if (!tensor_Covers(tensor, 3)) OLVEX_FAIL_LINES(tensor_Size_Lines("trans_D_Tensor2Voigt", 3));
    // Only pairs with j >= i and l >= k are visited, so each of the 36 Voigt entries is written
    // once, for example C[0][1][1][2] to (5, 3). Entries with swapped indices are not read, which
    // presumes a tensor with minor symmetry.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = k; l < 3; ++l)
                    voigt(voigt_Index_3D(i, j), voigt_Index_3D(k, l)) = tensor[i][j][k][l];
}

void MaterialBasis::trans_D_Voigt2Tensor(int matMode, const Matrix& voigt, Tensor4& tensor) {
    // Mode 4 returns with the output untouched, so the caller still holds whatever was in it
    // before.
    if (matMode == 4) {
        note_Mode_4();
        return;
    }
    const int n = voigt_Size(matMode);
    if (n == 0) OLVEX_FAIL_LINES(unknown_Mode_Lines());
    const int dim = (matMode == 0) ? 1 : (matMode == 3 ? 3 : 2);
    if (!tensor_Covers(tensor, dim)) OLVEX_FAIL_LINES(tensor_Size_Lines("trans_D_Voigt2Tensor", dim));
    // A larger matrix is accepted, and its leading n x n block is used.
    if (voigt.size1() < static_cast<size_t>(n) || voigt.size2() < static_cast<size_t>(n))
        OLVEX_FAIL_LINES(argument_Size_Lines("trans_D_Voigt2Tensor", "tangent matrix"));

    if (matMode == 0) {
        tensor[0][0][0][0] = voigt(0, 0);
        return;
    }
    // Each row of the table names the tensor indices of one Voigt index, so the loops below serve
    // plane and three-dimensional modes alike.
    const int (*pair)[2] = (matMode == 3) ? kPair3D : kPair2D;
    for (int I = 0; I < n; ++I) {
        const int a = pair[I][0], b = pair[I][1];
        for (int J = 0; J < n; ++J) {
            const int c = pair[J][0], d = pair[J][1];
            // The five writes for (I, J) and those for (J, I) together reach every symmetric
            // partner. In mode 3, (3, 5) fills 1201, 2101, 1210, 0112 and 2110, and (5, 3) adds
            // 1012, 0121 and 1021. D must be symmetric: D(1, 0), visited later, replaces D(0, 1)
            // in both C[0][0][1][1] and C[1][1][0][0].
            const double value = voigt(I, J);
            tensor[a][b][c][d] = value;
            tensor[b][a][c][d] = value;
            tensor[a][b][d][c] = value;
            tensor[c][d][a][b] = value;
            tensor[b][a][d][c] = value;
        }
    }
}

void MaterialBasis::trans_PK2_Tensor2Voigt(int matMode, const Matrix& tensor, Vector& voigt) {
    if (matMode == 4) {
        note_Mode_4();
        return;
    }
    const int n = voigt_Size(matMode);
    if (n == 0) OLVEX_FAIL_LINES(unknown_Mode_Lines());
    const size_t dim = (matMode == 0) ? 1 : (matMode == 3 ? 3 : 2);
    if (tensor.size1() < dim || tensor.size2() < dim)
        OLVEX_FAIL_LINES(argument_Size_Lines("trans_PK2_Tensor2Voigt", "stress tensor"));

    // The old contents can be dropped, as every entry is assigned below.
    if (voigt.size() != static_cast<size_t>(n)) voigt.resize(n, false);
    if (matMode == 0) {
        voigt(0) = tensor(0, 0);
    } else if (matMode == 3) {
        // Reads the diagonal and the part above it, without a factor on the shear entries.
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) voigt(voigt_Index_3D(i, j)) = tensor(i, j);
    } else {
        voigt(0) = tensor(0, 0);
        voigt(1) = tensor(1, 1);
        // The plane modes take the shear stress from below the diagonal, whereas mode 3 reads
        // above it; the tensor has to be symmetric for both to mean the same.
        voigt(2) = tensor(1, 0);
    }
}

void MaterialBasis::trans_PK2_Voigt2Tensor(int matMode, const Vector& voigt, Matrix& tensor) {
    if (matMode == 4) {
        note_Mode_4();
        return;
    }
    const int n = voigt_Size(matMode);
    if (n == 0) OLVEX_FAIL_LINES(unknown_Mode_Lines());
    if (voigt.size() < static_cast<size_t>(n))
        OLVEX_FAIL_LINES(argument_Size_Lines("trans_PK2_Voigt2Tensor", "stress vector"));

    const int dim = (matMode == 0) ? 1 : (matMode == 3 ? 3 : 2);
    // Resizing without keeping the values is enough because the symmetric writes fill the whole
    // tensor: three pairs cover the 2 x 2 case, six cover 3 x 3.
    tensor.resize(dim, dim, false);
    // Mode 0 shares the plane table: with n = 1 only its first row, (0, 0), is used.
    const int (*pair)[2] = (matMode == 3) ? kPair3D : kPair2D;
    for (int I = 0; I < n; ++I) {
        const int i = pair[I][0], j = pair[I][1];
        tensor(i, j) = voigt(I);
        tensor(j, i) = voigt(I);
    }
}

void MaterialBasis::get_E_Nu_Xsi(double& e, double& nu, double& xsi) {
    // Each constant goes through the virtual lookup, so a material that does not override
    // get_Eng_Constant ends the run at this first call.
    e = get_Eng_Constant("E");
    nu = get_Eng_Constant("Nu");
    xsi = get_Eng_Constant("Xsi");
}

double MaterialBasis::get_Eng_Constant(std::string) {
    OLVEX_FAIL_LINES("Error in MaterialBasis::get_Eng_Constant:",
                     "The requested material does not provid this information!!!");
}

int MaterialBasis::get_Conjungate_Work_Pair() {
    OLVEX_FAIL_LINES(
        "Error in MaterialBasis::get_Conjungate_Work_Pair:", "Function is not completely implemented yet!!!",
        "But it will be changed to a pure virutal funciton soon");
}

std::string MaterialBasis::get_Mat_Type() {
    OLVEX_FAIL_LINES(
        "Error in MaterialBasis::get_Mat_Type:", "This function is exclusively valid for the SHELL 8 element!!!!",
        "other elements keep your hands off!!!");
}
