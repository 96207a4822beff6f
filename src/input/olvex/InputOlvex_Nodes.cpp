// Grammar of the node blocks "ND-COOR", "ND-F_HALO" and "ND-H_HALO".
//
//   ND-COOR
//     NODE 1  X 0.0  Y 0.0  Z 0.0
//       THICK 0.1
//       DOF = DISP_X  UPD_REF = 0.0  DISP = 0.5
//       GEOM_UPD 0.0 0.0 0.1
//       INIT_COORD 0.0 0.0 0.0
//       PROJ_VEC 0.0 0.0 1.0
//
// The pre-scan only records where the blocks are; the reading builds one node
// per record with InputOlvex::set_Node.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"

using namespace olvex_grammar;

namespace {

// The rotations are written by nodes that carry them (the master node of a
// rigid body), so a restart file holding them reads back.
const int kDofCount = 9;
const char* const kDofNames[kDofCount] = {"DISP_X", "DISP_Y", "DISP_Z", "ROT_X", "ROT_Y", "ROT_Z",
                                          "DIR_DIFF_SHELL8_X", "DIR_DIFF_SHELL8_Y", "DIR_DIFF_SHELL8_Z"};

// The three block keywords, tried in this order.
auto block_Keyword() { return sp::str_p("ND-COOR") | sp::str_p("ND-F_HALO") | sp::str_p("ND-H_HALO"); }

void pre_Scan_Nodes(InputOlvex& reader) {
    // Every line alternative starts with white space: the cached form keeps
    // runs of blank lines inside a block linear.
    WhiteSpaceCache ws_cache;
    const Rule white_space = cached_White_Space(ws_cache);
    Rule node_line = white_space >> sp::str_p("NODE") >> blanks() >> integer() >> blanks() >> sp::ch_p('X') >>
                     blanks() >> real() >> blanks() >> sp::ch_p('Y') >> blanks() >> real() >> blanks() >>
                     sp::ch_p('Z') >> blanks() >> real() >> blanks() >> line_end();
    Rule thick_line = white_space >> sp::str_p("THICK") >> blanks() >> real() >> blanks() >> line_end();
    Rule dof_line = white_space >> sp::str_p("DOF") >> rest_of_line() >> line_end();
    Rule vector_line = white_space >>
                       (sp::str_p("GEOM_UPD") | sp::str_p("INIT_COORD") | sp::str_p("PROJ_VEC")) >> blanks() >>
                       *(real() >> blanks()) >> line_end();
    Rule line = node_line | thick_line | dof_line | vector_line;
    Rule block = white_space >> block_Keyword() >> blanks() >> *line >> white_space;

    InputOlvex::add_mesh_block record{&reader};
    std::vector<TextRange> whole(1, reader.whole_Buffer());
    walk_Ranges(whole, block, [&](const TextRange& r) { record(r.first, r.last); });
}

}  // namespace

void InputOlvex::read_Nodes(bool pre_scan) {
    if (pre_scan) {
        pre_Scan_Nodes(*this);
        return;
    }

    // DOF settings, DOF values and the vector lines start with white space
    // and are tried at every line of a record: the cached form keeps runs of
    // blank lines inside a block linear.
    WhiteSpaceCache ws_cache;
    const Rule white_space = cached_White_Space(ws_cache);

    IntTable int_table;
    DoubleTable double_table;
    StringTable string_table;
    DoubleVectorTable double_vector_table;

    IntTable::Entry& id = int_table["ID"];
    DoubleTable::Entry& x = double_table["X"];
    DoubleTable::Entry& y = double_table["Y"];
    DoubleTable::Entry& z = double_table["Z"];
    DoubleTable::Entry& thick = double_table["THICK"];
    DoubleVectorTable::Entry& geom_upd = double_vector_table["GEOM_UPD"];
    DoubleVectorTable::Entry& init_coord = double_vector_table["INIT_COORD"];
    DoubleVectorTable::Entry& proj_vec = double_vector_table["PROJ_VEC"];

    // One DOF setting per DOF name: "DOF = <name>" and its values, stored
    // under "DOF_<name>", "DOF_<name>_DISP" and "DOF_<name>_UPD_REF".
    Rule dof_setting[kDofCount];
    Rule dof_value[kDofCount];
    for (int i = 0; i < kDofCount; ++i) {
        const std::string key = std::string("DOF_") + kDofNames[i];
        StringTable::Entry& name = string_table[key];
        DoubleTable::Entry& disp = double_table[key + "_DISP"];
        DoubleTable::Entry& upd_ref = double_table[key + "_UPD_REF"];
        dof_value[i] = (white_space >> sp::str_p("DISP") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        real()[sp::increment_a(disp.count)][sp::assign_a(disp.value)] >> blanks()) |
                       (white_space >> sp::str_p("UPD_REF") >> blanks() >> sp::ch_p('=') >> blanks() >>
                        real()[sp::increment_a(upd_ref.count)][sp::assign_a(upd_ref.value)] >> blanks());
        dof_setting[i] = white_space >> sp::str_p("DOF") >> blanks() >> sp::ch_p('=') >> blanks() >>
                         sp::str_p(kDofNames[i])[sp::increment_a(name.count)][sp::assign_a(name.value)] >>
                         *dof_value[i];
    }
    Rule any_dof_setting = dof_setting[0] | dof_setting[1] | dof_setting[2] | dof_setting[3] | dof_setting[4] |
                           dof_setting[5] | dof_setting[6] | dof_setting[7] | dof_setting[8];

    Rule node_line = blanks() >> sp::str_p("NODE") >> blanks() >>
                     integer()[sp::increment_a(id.count)][sp::assign_a(id.value)] >> blanks() >> sp::ch_p('X') >>
                     blanks() >> real()[sp::increment_a(x.count)][sp::assign_a(x.value)] >> blanks() >>
                     sp::ch_p('Y') >> blanks() >> real()[sp::increment_a(y.count)][sp::assign_a(y.value)] >>
                     blanks() >> sp::ch_p('Z') >> blanks() >>
                     real()[sp::increment_a(z.count)][sp::assign_a(z.value)] >> blanks() >> line_end();
    Rule thick_line = blanks() >> sp::str_p("THICK") >> blanks() >>
                      real()[sp::increment_a(thick.count)][sp::assign_a(thick.value)] >> blanks() >> line_end();
    // With no setting a DOF line is an empty line: blank lines inside and
    // after a node block are taken here.
    Rule dof_line = *any_dof_setting >> blanks() >> line_end();
    Rule geom_upd_line = white_space >> sp::str_p("GEOM_UPD")[sp::increment_a(geom_upd.count)] >> blanks() >>
                         +(real()[sp::push_back_a(geom_upd.value)] >> blanks()) >> line_end();
    Rule init_coord_line = white_space >> sp::str_p("INIT_COORD")[sp::increment_a(init_coord.count)] >>
                           blanks() >> +(real()[sp::push_back_a(init_coord.value)] >> blanks()) >> line_end();
    // The projection vector, which the nodes write into restart files in the
    // form of the geometry update, so that a restart file reads back.
    Rule proj_vec_line = white_space >> sp::str_p("PROJ_VEC")[sp::increment_a(proj_vec.count)] >> blanks() >>
                         +(real()[sp::push_back_a(proj_vec.value)] >> blanks()) >> line_end();

    set_Node node_action{&int_table, &double_table, &string_table, &double_vector_table};
    Rule node_record =
        (blanks() >> node_line >> *(thick_line | dof_line | geom_upd_line | init_coord_line | proj_vec_line))
            [node_action];
    Rule block = white_space >> block_Keyword() >> white_space >> *node_record >> white_space;

    add_parsed_block record{this};
    walk_Ranges(mesh_blocks, block, [&](const TextRange& r) { record(r.first, r.last); });
}
