/*
 * Builds the points and weights of numerical integration rules. The NumIntRule constructor turns
 * the counts per direction into a total, sizes its arrays with zeros and then fills them by type,
 * either from a table of Gauss-Legendre line rules and their products or from constants written in
 * place. Each rule is kept twice, as nested vectors and as a ublas matrix and vector, and both
 * forms must be filled together. Bad input is logged and leaves an empty or zero rule. A separate
 * free function returns fixed point sets chosen by a code and shares no state with the class.
 */
#include "math/integration/NumIntRule.h"

#include "output/LogSinks.h"

#include <climits>
#include <cmath>

namespace {

// One point of a Gauss-Legendre rule on [-1, 1]: abscissa and weight.
struct GaussPoint {
    double x;
    double w;
};

// The rules for 1 to 10 and 15 points, each in ascending order of its points,
// one after the other. Values to 21 significant digits.
const GaussPoint kGaussTable[] = {
    // 1 point
    {0.0, 2.0},
    // 2 points
    {-5.77350269189625764509e-1, 1.0},
    {5.77350269189625764509e-1, 1.0},
    // 3 points
    {-7.74596669241483377036e-1, 0.555555555555555555556},
    {0.0, 0.888888888888888888889},
    {7.74596669241483377036e-1, 0.555555555555555555556},
    // 4 points
    {-8.61136311594052575224e-1, 0.347854845137453857373},
    {-3.39981043584856264803e-1, 0.652145154862546142627},
    {3.39981043584856264803e-1, 0.652145154862546142627},
    {8.61136311594052575224e-1, 0.347854845137453857373},
    // 5 points
    {-9.06179845938663992798e-1, 0.236926885056189087514},
    {-5.38469310105683091036e-1, 0.478628670499366468041},
    {0.0, 0.568888888888888888889},
    {5.38469310105683091036e-1, 0.478628670499366468041},
    {9.06179845938663992798e-1, 0.236926885056189087514},
    // 6 points
    {-9.32469514203152027812e-1, 0.17132449237917034504},
    {-6.61209386466264513661e-1, 0.36076157304813860757},
    {-2.38619186083196908631e-1, 0.46791393457269104739},
    {2.38619186083196908631e-1, 0.46791393457269104739},
    {6.61209386466264513661e-1, 0.36076157304813860757},
    {9.32469514203152027812e-1, 0.17132449237917034504},
    // 7 points
    {-9.49107912342758524526e-1, 0.129484966168869693271},
    {-7.41531185599394439864e-1, 0.279705391489276667901},
    {-4.05845151377397166907e-1, 0.38183005050511894495},
    {0.0, 0.417959183673469387755},
    {4.05845151377397166907e-1, 0.38183005050511894495},
    {7.41531185599394439864e-1, 0.279705391489276667901},
    {9.49107912342758524526e-1, 0.129484966168869693271},
    // 8 points
    {-9.60289856497536231684e-1, 0.101228536290376259153},
    {-7.96666477413626739592e-1, 0.222381034453374470544},
    {-5.25532409916328985818e-1, 0.313706645877887287338},
    {-1.83434642495649804939e-1, 0.362683783378361982965},
    {1.83434642495649804939e-1, 0.362683783378361982965},
    {5.25532409916328985818e-1, 0.313706645877887287338},
    {7.96666477413626739592e-1, 0.222381034453374470544},
    {9.60289856497536231684e-1, 0.101228536290376259153},
    // 9 points
    {-9.68160239507626089836e-1, 0.0812743883615744119719},
    {-8.36031107326635794299e-1, 0.180648160694857404058},
    {-6.13371432700590397309e-1, 0.260610696402935462319},
    {-3.24253423403808929039e-1, 0.312347077040002840069},
    {0.0, 0.330239355001259763165},
    {3.24253423403808929039e-1, 0.312347077040002840069},
    {6.13371432700590397309e-1, 0.260610696402935462319},
    {8.36031107326635794299e-1, 0.180648160694857404058},
    {9.68160239507626089836e-1, 0.0812743883615744119719},
    // 10 points
    {-9.73906528517171720078e-1, 0.0666713443086881375936},
    {-8.65063366688984510732e-1, 0.149451349150580593146},
    {-6.79409568299024406234e-1, 0.219086362515982043996},
    {-4.33395394129247190799e-1, 0.269266719309996355091},
    {-1.48874338981631210885e-1, 0.295524224714752870174},
    {1.48874338981631210885e-1, 0.295524224714752870174},
    {4.33395394129247190799e-1, 0.269266719309996355091},
    {6.79409568299024406234e-1, 0.219086362515982043996},
    {8.65063366688984510732e-1, 0.149451349150580593146},
    {9.73906528517171720078e-1, 0.0666713443086881375936},
    // 15 points
    {-9.8799251802048542849e-1, 0.0307532419961172683546},
    {-9.37273392400705904308e-1, 0.0703660474881081247093},
    {-8.48206583410427216201e-1, 0.107159220467171935012},
    {-7.24417731360170047416e-1, 0.139570677926154314448},
    {-5.70972172608538847537e-1, 0.166269205816993933553},
    {-3.94151347077563369897e-1, 0.186161000015562211027},
    {-2.01194093997434522301e-1, 0.198431485327111576456},
    {0.0, 0.202578241925561272881},
    {2.01194093997434522301e-1, 0.198431485327111576456},
    {3.94151347077563369897e-1, 0.186161000015562211027},
    {5.70972172608538847537e-1, 0.166269205816993933553},
    {7.24417731360170047416e-1, 0.139570677926154314448},
    {8.48206583410427216201e-1, 0.107159220467171935012},
    {9.37273392400705904308e-1, 0.0703660474881081247093},
    {9.8799251802048542849e-1, 0.0307532419961172683546},
};

// Number of points of each rule in the table, in table order.
const int kGaussSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15};

// Offset of the rule with n points in the table, or -1 when there is none.
int gauss_Offset(int n) {
    // The offset is the sum of the sizes of the rules before the wanted one. For n = 4 it is 1 + 2
    // + 3 = 6, and table entry 6 is the first of the four-point rule. The size list must therefore
    // stay in step with the table, or every later rule is read from the wrong place.
    int offset = 0;
    for (int size : kGaussSizes) {
        if (size == n) return offset;
        offset += size;
    }
    // Reached for 0, negative counts, 11 to 14 and everything above 15.
    return -1;
}

void log_Unknown_Type() {
    rError("Error in NumIntRule::NumIntRule:");
    rError("unknown integration type.");
    rError(" ");
}

// Counts of points per direction that a type needs.
int directions_Needed(int intType) {
    // The constructor compares this with the counts it was given before it indexes them, so a type
    // that reads a further direction needs a larger number here. Type 4 and unknown types read no
    // count and need none.
    switch (intType) {
        case 0:
        case 1:
        case 5: return 1;
        case 2: return 2;
        case 3: return 3;
        default: return 0;
    }
}

}  // namespace

void NumIntRule::get_from_Gauss_Database(int n, std::vector<double>& points,
                                         std::vector<double>& weights) {
    // A negative n would turn into a huge size_t, so it is taken as zero points.
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    // Both outputs get their full length before the lookup. A count without a rule, such as 12, is
    // logged and still returns 12 points at 0.0 with weight 0.0, so loops over the result stay in
    // range.
    points.assign(size, 0.0);
    weights.assign(size, 0.0);
    const int offset = gauss_Offset(n);
    if (offset < 0) {
        rError("Error in NumIntRule::get_from_Gauss_Database:");
        rError("Definition for %d integration points not yet implemented", n);
        rError(" ");
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        points[i] = kGaussTable[offset + i].x;
        weights[i] = kGaussTable[offset + i].w;
    }
    // The two- and three-point abscissae are taken as computed in double.
    if (n == 2) {
        // Only the abscissae are replaced; the weights, and the middle point 0.0 of the
        // three-point rule, keep their table values.
        points[0] = -1.0 / std::sqrt(3.0);
        points[1] = 1.0 / std::sqrt(3.0);
    } else if (n == 3) {
        points[0] = -std::sqrt(0.6);
        points[2] = std::sqrt(0.6);
    }
}

NumIntRule::NumIntRule(int intType, std::vector<int> numPtsDir)
    : IntType(intType), NumPtsDir(numPtsDir), NumPts(0) {
    // The number of points is the product of the counts (1 for none). A
    // negative count or an overflowing product leaves an empty rule.
    long long product = 1;
    // Stays true for an empty list, whose product is 1.
    bool countsValid = true;
    for (int count : NumPtsDir) {
        if (count < 0) {
            countsValid = false;
            break;
        }
        product *= count;
        // Testing after every factor keeps the product within int range before the next
        // multiplication, so the long long itself cannot overflow. A zero count is valid and makes
        // the product 0.
        if (product > INT_MAX) {
            countsValid = false;
            break;
        }
    }
    if (!countsValid) {
        rError("Error in NumIntRule::NumIntRule:");
        rError("invalid numbers of integration points per direction.");
        rError(" ");
        // Returns with NumPts still 0 and before any array is sized, so the rule has no points.
        return;
    }
    NumPts = static_cast<int>(product);
    // Type 5 takes its first count as the total, not as a count per direction: {4, 4, 4} means 4
    // points, not 64.
    if (intType == 5 && !NumPtsDir.empty()) NumPts = NumPtsDir[0];

    const size_t n = static_cast<size_t>(NumPts);
    // Sized before the type is checked, so a refused type still has NumPts weights, all 0.0. The
    // inner point vectors are empty at this stage; each type gives them their coordinates below.
    Points.assign(n, std::vector<double>());
    Weights.assign(n, 0.0);
    WeightVector = boost::numeric::ublas::zero_vector<double>(n);

    if (intType < 0 || intType > 5) {
        log_Unknown_Type();
        return;
    }
    // Guards the NumPtsDir[0] to NumPtsDir[2] accesses in the switch. Surplus counts are accepted,
    // but they still enter the product that set NumPts.
    if (NumPtsDir.size() < static_cast<size_t>(directions_Needed(intType))) {
        rError("Error in NumIntRule::NumIntRule:");
        rError("integration type %d needs %d numbers of points per direction, %d given.",
               intType, directions_Needed(intType), static_cast<int>(NumPtsDir.size()));
        rError(" ");
        return;
    }

    switch (intType) {
        // One-dimensional Gauss rule on [-1, 1]. With {3, 2} there are 6 entries but only three
        // line points, so entries 3 to 5 keep coordinate and weight 0.0.
        case 0: {
            for (std::vector<double>& point : Points) point.assign(1, 0.0);
            PointMatrix = boost::numeric::ublas::zero_matrix<double>(n, 1);
            LinePoints.resize(1);
            LineWeights.resize(1);
            get_from_Gauss_Database(NumPtsDir[0], LinePoints[0], LineWeights[0]);
            // A zero count of an unused direction makes N smaller than the line rule.
            for (size_t i = 0; i < LinePoints[0].size() && i < n; ++i) {
                Points[i][0] = LinePoints[0][i];
                Weights[i] = LineWeights[0][i];
                PointMatrix(i, 0) = LinePoints[0][i];
                WeightVector(i) = LineWeights[0][i];
            }
            break;
        }
        // One point at the centroid (1/3, 1/3) of the unit triangle; its weight 0.5 is the area of
        // that triangle. Another first count is logged and leaves all weights at 0.0.
        case 1: {
            for (std::vector<double>& point : Points) point.assign(2, 0.0);
            PointMatrix = boost::numeric::ublas::zero_matrix<double>(n, 2);
            if (NumPtsDir[0] != 1) {
                log_Unknown_Type();
                break;
            }
            // The first count can be 1 while another is 0, as in {1, 0}; there is then no entry 0
            // to write.
            if (n == 0) break;
            const double third = 1.0 / 3.0;
            Points[0][0] = Points[0][1] = third;
            PointMatrix(0, 0) = PointMatrix(0, 1) = third;
            Weights[0] = WeightVector(0) = 0.5;
            break;
        }
        // Product of line rules, for two and three directions in the same loops. The weights add
        // up to 4 on the square and 8 on the cube when every direction has a tabulated rule.
        case 2:
        case 3: {
            const size_t dims = (intType == 2) ? 2 : 3;
            for (std::vector<double>& point : Points) point.assign(dims, 0.0);
            PointMatrix = boost::numeric::ublas::zero_matrix<double>(n, dims);
            LinePoints.resize(dims);
            LineWeights.resize(dims);
            for (size_t d = 0; d < dims; ++d)
                get_from_Gauss_Database(NumPtsDir[d], LinePoints[d], LineWeights[d]);
            // Third direction of a quadrilateral: one dummy point of weight 1.
            const std::vector<double> one(1, 1.0), zero(1, 0.0);
            const std::vector<double>& x3 = (dims == 3) ? LinePoints[2] : zero;
            const std::vector<double>& w3 = (dims == 3) ? LineWeights[2] : one;
            // Runs over the points with the first direction slowest and the last fastest. With {2,
            // 3}, the point i = 1, j = 0 gets k = 3. The test k < n matters when type 2 is given a
            // third count of 0: the line rules then have points, but the arrays have no entries.
            size_t k = 0;
            for (size_t i = 0; i < LinePoints[0].size(); ++i)
                for (size_t j = 0; j < LinePoints[1].size(); ++j)
                    for (size_t l = 0; l < x3.size() && k < n; ++l, ++k) {
                        const double coords[3] = {LinePoints[0][i], LinePoints[1][j], x3[l]};
                        // Stops at dims, so the dummy third coordinate of a quadrilateral is never
                        // stored.
                        for (size_t d = 0; d < dims; ++d) {
                            Points[k][d] = coords[d];
                            PointMatrix(k, d) = coords[d];
                        }
                        // For {3, 1} the centre point gets 8/9 * 2 * 1 = 16/9.
                        Weights[k] = WeightVector(k) = LineWeights[0][i] * LineWeights[1][j] * w3[l];
                    }
            break;
        }
        case 4:
            break;
        // Tetrahedron rules. The weights add up to 1, not to the volume 1/6 of the unit
        // tetrahedron, unlike the triangle weight above. Points holds three coordinates for each
        // point and PointMatrix all four volume coordinates. Only 1 and 4 points are filled in;
        // other counts keep zero weights and points without coordinates.
        case 5: {
            if (NumPts == 1) {
                Points[0].assign(3, 0.25);
                Weights[0] = WeightVector(0) = 1.0;
                PointMatrix = boost::numeric::ublas::scalar_matrix<double>(1, 4, 0.25);
            } else if (NumPts == 4) {
                // Seven-decimal values of (5 -+ sqrt(5)) / 20.
                const double alpha = 0.1381966;
                // Three times alpha plus beta is exactly 1.0000000 in these decimals, as volume
                // coordinates require.
                const double beta = 0.5854102;
                PointMatrix = boost::numeric::ublas::scalar_matrix<double>(4, 4, alpha);
                for (size_t i = 0; i < 4; ++i) {
                    Points[i].assign(3, alpha);
                    // Point 0 keeps alpha in all three coordinates, because its beta belongs to
                    // the first volume coordinate, which Points does not hold. Point 2 becomes
                    // (alpha, beta, alpha), with matrix row (alpha, alpha, beta, alpha).
                    if (i > 0) Points[i][i - 1] = beta;
                    Weights[i] = WeightVector(i) = 0.25;
                    // Row i: volume coordinates (1 - xi - eta - zeta, xi, eta, zeta).
                    PointMatrix(i, i) = beta;
                }
            }
            break;
        }
    }
}

void NumIntRule::get_Points_And_Weights(boost::numeric::ublas::matrix<double>& points,
                                        boost::numeric::ublas::vector<double>& weights,
                                        int& numPts) const {
    // Hands out copies, so changes by the caller do not reach the rule. After a refused type or
    // too few counts, the constructor returned before sizing PointMatrix, so numPts alone does not
    // prove that the matrix has that many rows.
    points = PointMatrix;
    weights = WeightVector;
    numPts = NumPts;
}

// Where the weight goes depends on the code. Codes 0, 1, 2, 4 and 6 put it in the fourth entry of
// each point and leave the weights argument untouched; codes 3 and 5 fill weights and leave the
// fourth entry at 0.0; code 7 fills weights and gives its points only three entries.
void get_from_Fixed_Set_Database(int setCode, std::vector<std::vector<double> >& points,
                                 std::vector<double>& weights) {
    const double a = 1.0 / std::sqrt(3.0);
    const double c = std::sqrt(0.6);
    // The 2 x 2 Gauss points, counter-clockwise from (-a, -a). This is not the order of the
    // constructor's product rule, so indices cannot be exchanged between the two.
    const double quad[4][2] = {{-a, -a}, {a, -a}, {a, a}, {-a, a}};
    const double line[3] = {-c, 0.0, c};
    const double lineWeight[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

    switch (setCode) {
        case 0:
        case 1:
        case 3:
            // One point at the origin for all three codes; they differ only in the weight and
            // where it is stored.
            points.assign(1, std::vector<double>(4, 0.0));
            if (setCode == 0) points[0][3] = 2.0;
            if (setCode == 1) points[0][3] = 4.0;
            if (setCode == 3) weights.assign(1, 8.0);
            break;
        case 2:
        case 4:
            points.assign(4, std::vector<double>(4, 0.0));
            for (int i = 0; i < 4; ++i) {
                points[i][0] = quad[i][0];
                points[i][1] = quad[i][1];
                // The four weights add up to 4 for code 2 and to 8 for code 4; the third
                // coordinate stays 0.0 in both.
                points[i][3] = (setCode == 2) ? 1.0 : 2.0;
            }
            break;
        case 5:
            points.assign(8, std::vector<double>(4, 0.0));
            for (int level = 0; level < 2; ++level)
                for (int i = 0; i < 4; ++i) {
                    // Lower level first, four points on each. Level 1 with i = 2 is point 6 at (a,
                    // a, a).
                    std::vector<double>& p = points[4 * level + i];
                    p[0] = quad[i][0];
                    p[1] = quad[i][1];
                    p[2] = (level == 0) ? -a : a;
                }
            weights.assign(8, 1.0);
            break;
        case 6:
            points.assign(12, std::vector<double>(4, 0.0));
            for (int level = 0; level < 3; ++level)
                for (int i = 0; i < 4; ++i) {
                    std::vector<double>& p = points[4 * level + i];
                    p[0] = quad[i][0];
                    p[1] = quad[i][1];
                    p[2] = line[level];
                    // The in-plane weights are 1, so the level weight is the whole weight. Over
                    // the 12 points it sums to 4 * (5/9 + 8/9 + 5/9) = 8.
                    p[3] = lineWeight[level];
                }
            break;
        case 7:
            points.assign(27, std::vector<double>(3, 0.0));
            weights.assign(27, 0.0);
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        // The first coordinate runs fastest here, the reverse of the constructor's
                        // order. i = j = k = 1 gives index 13, the centre point, with weight
                        // (8/9)^3 = 512/729.
                        const int idx = 9 * k + 3 * j + i;
                        points[idx][0] = line[i];
                        points[idx][1] = line[j];
                        points[idx][2] = line[k];
                        weights[idx] = lineWeight[i] * lineWeight[j] * lineWeight[k];
                    }
            break;
        // An unknown code leaves both outputs as the caller passed them, without a message.
        default:
            break;
    }
}
