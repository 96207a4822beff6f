#ifndef OLVEX_OUTPUT_OUTPUTBASIS_H
#define OLVEX_OUTPUT_OUTPUTBASIS_H

#include <string>
#include <vector>

class Domain;

// A result writer. Problems ask output_Necessary for each data type, hand the
// data over item by item (the writers only buffer), then call
// write_Output_Files, which appends the buffered text to the files.
class OutputBasis {
public:
    virtual ~OutputBasis() {}

    int get_ID() const { return ID; }

    virtual bool write_geometry(Domain* domain, int number, int data_type);
    virtual void write_Node_Geometry(int node_id, std::vector<double> coords, int label, int data_type) = 0;
    virtual void write_Element_Topology(int element_id, std::vector<int> node_ids, std::string part_name,
                                        int part_id, int discretization_type, int data_type) = 0;
    virtual void write_Output_Files() = 0;
    // True if the writer's switches ask for that output data type.
    virtual bool output_Necessary(int data_type) = 0;

protected:
    int ID = 0;
};

#endif
