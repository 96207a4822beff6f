#ifndef OLVEX_CONTROL_PROBLEMBASIS_H
#define OLVEX_CONTROL_PROBLEMBASIS_H

#include <vector>

class RestartFile;
class Domain;
class Node;
class ElementBasis;
class OutputBasis;

// Root of every problem the program runs: analyses, control problems,
// optimization problems and mesh regularizations.
class ProblemBasis {
public:
    explicit ProblemBasis(int id);
    virtual ~ProblemBasis();

    // Runs the whole problem.
    virtual void solve_Yourself() = 0;

    int get_ID() const { return ID; }
    RestartFile* get_Restart_File() const { return restart_file; }
    void set_Restart_File(RestartFile* file) { restart_file = file; }

    // Geometry variant: lets the writer write the design geometry of the
    // domain itself; false when it did not (or does not want the data types).
    bool write_Configuration(Domain* domain, int node_data_type, int element_data_type, int number,
                             OutputBasis* writer);
    // Mesh variant: hands node coordinates and element topology to the writer.
    void write_Configuration(const std::vector<Node*>& nodes, const std::vector<ElementBasis*>& elements,
                             int node_data_type, int element_data_type, int node_group, OutputBasis* writer);

protected:
    int ID;
    RestartFile* restart_file;  // shared by all masterjobs; not owned
};

#endif
