/*
 * Keeps a point's vectors in a map under int keys and turns them into one line of restart text.
 * The map's ascending keys fix the order in which the writer visits the entries. Only key 0 yields
 * values there; another key yields a warning.
 */
#include "fem_kernel/eval_pt/EvalPtBasis.h"

#include "output/LogSinks.h"

#include <sstream>

EvalPtBasis::EvalPtBasis(int id, int matMode, int workPair)
    : ID(id), Material_Mode(matMode), Work_Pair(workPair) {}

EvalPtBasis::~EvalPtBasis() {}

void EvalPtBasis::set_Stored_Vector(int key, const Vector& values) {
    Stored_Vectors[key] = values;
}

bool EvalPtBasis::get_Stored_Vector(int key, Vector& values) const {
    const StoredVectors::const_iterator it = Stored_Vectors.find(key);
    if (it == Stored_Vectors.end()) {
        values.resize(0, false);
        return false;
    }
    if (&values != &it->second) values = it->second;
    return true;
}

void EvalPtBasis::clear_Stored_Vectors() {
    Stored_Vectors.clear();
}

void EvalPtBasis::write_Restart_Data(std::string& text) const {
    std::ostringstream line;
    line.precision(12);
    line << " EVAL_PT =  " << ID;
    // A point without stored vectors still gets its line. With ID 3 and key 0 holding (1.5, 2) the
    // text is " EVAL_PT =  3  PRE_FOFI =   1.5  2".
    for (const StoredVectors::value_type& entry : Stored_Vectors) {
        if (entry.first == 0) {
            line << "  PRE_FOFI = ";
            for (size_t i = 0; i < entry.second.size(); ++i) line << "  " << entry.second(i);
        } else {
            rWarning("EvalPtBasis::::write_Restart_Data: Result type not known!");
        }
    }
    line << "\n";
    text += line.str();
}
