/*
 * Declares a reader that takes in its file's text when constructed and fills in the section calls
 * that InputControl::load_Problem makes on each reader. Those overrides either have an empty body
 * or only call do_Nothing(), so the order in which they are called does not matter here. The query
 * for included files is the exception, as it stops with an error.
 */
#ifndef OLVEX_INPUT_NASTRAN_INPUTNASTRAN_H
#define OLVEX_INPUT_NASTRAN_INPUTNASTRAN_H

#include "input/InputBasis.h"

#include <fstream>
#include <string>
#include <vector>

// A reader kind for Nastran bulk data files. It loads its file but reads no
// section yet, and it leaves the surface, contact, design-node, line-search
// and convergence sections open, so it stays abstract: the input control
// refuses Nastran files instead of creating it.
class InputNastran : public InputBasis {
public:
    InputNastran(GlobalObjectManager* registry, std::string file_name);
    ~InputNastran() override;

    // For a master reader, InputControl takes false as no includes, and true as names in
    // file_names, to which it adds its path prefix. This override gives neither answer, because it
    // fails first.
    bool check_For_More_Input_Files(std::vector<std::string>& file_names) override;
    void locate_Mesh_Blocks() override {}
    void read_Solvers() override { do_Nothing(); }
    void read_Analyses() override { do_Nothing(); }
    void read_Analyses_FSI() override { do_Nothing(); }
    void read_Analyses_Formfinding() override { do_Nothing(); }
    void read_Analyses_Cutting_Pattern() override { do_Nothing(); }
    void read_Analyses_Pneumatic() override { do_Nothing(); }
    void read_Output_Blocks(std::string, std::string) override {}
    void read_Problem_Block() override { do_Nothing(); }
    void read_Nodes(bool) override {}
    void read_Dirichlet_BCs() override { do_Nothing(); }
    void read_Neumann_BCs() override { do_Nothing(); }
    void read_Load_Curves() override { do_Nothing(); }
    void read_Comp_Cases() override { do_Nothing(); }
    void read_Materials() override { do_Nothing(); }
    void read_Properties() override { do_Nothing(); }
    void read_Parts() override { do_Nothing(); }
    void read_Chambers() override { do_Nothing(); }
    void read_Elements(bool) override {}
    void read_Interfaces() override { do_Nothing(); }
    void read_Domains() override { do_Nothing(); }
    void read_Mesh_Regularization() override { do_Nothing(); }
    // The design phase hands the same DesignControl to each reader in turn; these empty bodies
    // leave it as they got it, so what other readers have put there stays.
    void read_Design_Elements(DesignControl*) override {}
    void read_Design_Joints(DesignControl*) override {}
    void read_Design_Supports(DesignControl*) override {}
    void read_Design_Loads(DesignControl*) override {}
    void read_Design_Refinement(DesignControl*) override {}
    void read_Element_Sets() override { do_Nothing(); }
    void read_Node_Sets() override { do_Nothing(); }
    void read_Opt_Bounds() override { do_Nothing(); }
    void read_Opt_Variables() override { do_Nothing(); }
    void read_Opt_Link_Functions() override { do_Nothing(); }
    void read_Opt_Response_Functions() override { do_Nothing(); }
    void read_Opt_State_Derivatives() override { do_Nothing(); }
    void read_Opt_Control() override { do_Nothing(); }
    void read_Model_Order_Reduction() override { do_Nothing(); }
    void read_Control_Problems() override { do_Nothing(); }
    void read_Actuators() override { do_Nothing(); }
    void read_Sensors() override { do_Nothing(); }
    void read_Ctrl_Nets() override { do_Nothing(); }
    void read_Ctrl_Points() override { do_Nothing(); }
    void read_Nurbs_Setups() override { do_Nothing(); }
    void read_Nurbs_Topologies() override { do_Nothing(); }

private:
    std::string file_name;
    // Opened through open_And_Read in the constructor and closed in the destructor. A stream
    // cannot be copied, so neither can the reader.
    std::ifstream input_file;
};

#endif
