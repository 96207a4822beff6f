#ifndef OLVEX_MATH_INTEGRATION_NUMINTRULE_H
#define OLVEX_MATH_INTEGRATION_NUMINTRULE_H

// Integration points and weights over an element's reference domain.
//
// Integration types:
//   0 line          xi in [-1, 1]              Gauss-Legendre, 1 to 10 or 15 points
//   1 triangle      xi, eta >= 0, xi + eta <= 1   one point
//   2 quadrilateral [-1, 1]^2                  tensor product of two line rules
//   3 hexahedron    [-1, 1]^3                  tensor product of three line rules
//   4 accepted, builds no points
//   5 tetrahedron   xi, eta, zeta >= 0, sum <= 1  one or four points
// Weights are those of the reference domain (sum 2, 0.5, 4, 8), except the
// tetrahedron, whose weights sum to 1.
//
// A rule is built once by the constructor and then only read; its members are
// public. An unknown type or point count is logged on the error channel and
// leaves zero weights; it never ends the run.

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class NumIntRule {
public:
    NumIntRule(int intType, std::vector<int> numPtsDir);

    // The one-dimensional Gauss-Legendre rule with n points, points ascending.
    // Both outputs are resized to n entries of 0.0 first; an unknown n leaves
    // them so and logs an error.
    static void get_from_Gauss_Database(int n, std::vector<double>& points,
                                        std::vector<double>& weights);

    // Copies the point matrix (one row per point), the weight vector and the
    // number of points.
    void get_Points_And_Weights(boost::numeric::ublas::matrix<double>& points,
                                boost::numeric::ublas::vector<double>& weights,
                                int& numPts) const;

    int IntType;                 // integration type, see above
    std::vector<int> NumPtsDir;  // points per direction, as given
    int NumPts;                  // number of points
    std::vector<std::vector<double> > Points;     // per point its coordinates
    std::vector<double> Weights;                  // per point its weight
    boost::numeric::ublas::matrix<double> PointMatrix;  // one row per point;
                                                        // tetrahedron: volume coordinates
    boost::numeric::ublas::vector<double> WeightVector;
    std::vector<std::vector<double> > LinePoints;   // per direction: 1-D Gauss points
    std::vector<std::vector<double> > LineWeights;  // per direction: their weights
};

// Fills one of the eight fixed Gauss sets (codes 0 to 7). The points output
// gets the set's points, each with four components (three for set 7); where
// the fourth component is not the weight, the weights output is filled.
// Any other code changes neither output.
void get_from_Fixed_Set_Database(int setCode, std::vector<std::vector<double> >& points,
                                 std::vector<double>& weights);

#endif
