#ifndef OLVEX_FEM_KERNEL_EVAL_PT_EVALPTBASIS_H
#define OLVEX_FEM_KERNEL_EVAL_PT_EVALPTBASIS_H

// The material state of one integration point of one element.
//
// Holds the point's identity (its index within the element, the material mode
// and the conjugate work pair it was created for) and vectors of doubles kept
// under int keys in ascending key order (key 0: the prestress from form
// finding). Derived points add what a material needs between calls.

#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <string>

class EvalPtBasis {
public:
    typedef boost::numeric::ublas::vector<double> Vector;
    typedef std::map<int, Vector> StoredVectors;

    EvalPtBasis(int id, int matMode, int workPair);
    virtual ~EvalPtBasis();

    int get_ID() const { return ID; }
    int get_Material_Mode() const { return Material_Mode; }
    int get_Conjungate_Work_Pair() const { return Work_Pair; }

    // Stores a copy under the key; a vector already there is replaced.
    void set_Stored_Vector(int key, const Vector& values);
    // True and a copy when the key is present; false and an empty output
    // (size 0) when it is not.
    bool get_Stored_Vector(int key, Vector& values) const;
    void clear_Stored_Vectors();
    const StoredVectors& get_Stored_Vectors() const { return Stored_Vectors; }

    // Appends " EVAL_PT =  <ID>" followed by the key-0 values as
    // "  PRE_FOFI = " and a newline (12 significant digits).
    void write_Restart_Data(std::string& text) const;

    virtual void set_Strain(const Vector& strain) = 0;

protected:
    int ID;
    int Material_Mode;
    int Work_Pair;
    StoredVectors Stored_Vectors;
};

#endif
