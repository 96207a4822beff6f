#ifndef OLVEX_OUTPUT_RHINO_OUTPUTRHINO_H
#define OLVEX_OUTPUT_RHINO_OUTPUTRHINO_H

#include "output/gid/OutputGid.h"

#include <string>

// Writer of the geometry as NURBS surfaces instead of a finite-element mesh:
// the refined patch of every two-dimensional design element of the domain's
// design model, as NURBS topology, setup and control-point blocks in input
// syntax (".georhino.txt"), so that the file reads back as input. The file
// is rewritten at each geometry output.
//
// Everything else (results, Gauss points, optimization data) it writes as the
// GiD writer does; its result files begin with "Rhino Post Results File 1.0".
class OutputRhino : public OutputGid {
public:
    // Arguments as OutputBasis: ID, stem (output name), path prefix, then the
    // switches of the PC-OUT block.
    OutputRhino(int id, std::string stem, std::string path_prefix, int geom, int disp, int stress, int prec,
                int pure_grad, int smooth_grad, int design_update, int design_variable, int filter_function,
                int variable_bound, int opt_design, int domain_decomp, int spread_files, int append, int fpn,
                double value_offset, int support_force, int nodal_director_ref, int nodal_director_act,
                int temperature);

    // Writes the refined patches of the domain's design elements to the file
    // of the data type, replacing its contents, and returns true. A domain
    // without design control ends the run.
    bool write_geometry(Domain* domain, int number, int data_type) override;

    std::string get_Geometry_File_Name() const { return path_prefix + stem + ".georhino.txt"; }
};

#endif
