#ifndef OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALBASIS_H
#define OLVEX_FEM_KERNEL_BOUND_CON_ELEMENTLOADGENERALBASIS_H

#include "fem_kernel/bound_con/ElementLoadBasis.h"

#include <boost/numeric/ublas/vector.hpp>

#include <vector>

class ElementBasis;

// An element load on an explicit list of elements.
class ElementLoadGeneralBasis : public ElementLoadBasis {
public:
    ElementLoadGeneralBasis(int id, LoadCurveBasis* load_curve, const std::vector<ElementBasis*>& elements);
    ~ElementLoadGeneralBasis() override;

    const std::vector<ElementBasis*>& get_Elements() const { return elements; }

protected:
    std::vector<ElementBasis*> elements;
};

// A load with a direction and a magnitude: the shared part of the dead,
// pressure and snow loads. The direction is kept as a unit vector.
class ElementLoadGeneralDirected : public ElementLoadGeneralBasis {
public:
    using Vector3 = boost::numeric::ublas::bounded_vector<double, 3>;

    // direction: three components of non-zero length; anything else ends the
    // run with a message naming the load (caller: the class name).
    ElementLoadGeneralDirected(int id, LoadCurveBasis* load_curve, const std::vector<ElementBasis*>& elements,
                               const std::vector<double>& direction, double magnitude, const char* caller);

    // direction := the unit direction; value := curve factor at the load's
    // time x magnitude x activation factor. Without a load curve the factor
    // is 1.
    void get_Load_Values(Vector3& direction, double& value);

    const Vector3& get_Direction() const { return direction; }
    double get_Magnitude() const { return magnitude; }

protected:
    Vector3 direction;
    double magnitude;
};

#endif
