// Grammar of the element blocks "EL-TOP".
//
//   EL-TOP 1
//     NEL 1  1 1  1 2 3 4
//       EVAL_PT = 1  PRE_FOFI = 1.0 2.0 0.0
//     NEL 2  1 1  2 5 6 3
//
// An element line holds the element, part and property IDs and the node IDs.
// Records must follow each other directly: a blank line ends the block.
// The pre-scan only records where the blocks are; the reading builds one
// element per record with InputOlvex::set_Element.

#include "input/olvex/GrammarCommon.h"
#include "input/olvex/InputOlvex.h"

using namespace olvex_grammar;

void InputOlvex::read_Elements(bool pre_scan) {
    if (pre_scan) {
        Rule eval_line = blanks() >> sp::str_p("EVAL_PT") >> blanks() >> sp::ch_p('=') >> blanks() >> integer() >>
                         blanks() >> sp::str_p("PRE_FOFI") >> blanks() >> sp::ch_p('=') >> blanks() >> real() >>
                         blanks() >> real() >> blanks() >> real() >> blanks() >> line_end();
        Rule element_line = blanks() >> sp::str_p("NEL") >> *(blanks() >> integer()) >> blanks() >> line_end();
        Rule record = blanks() >> element_line >> *eval_line;
        Rule block = white_space() >> sp::str_p("EL-TOP") >> blanks() >> integer() >> white_space() >> *record >>
                     white_space();

        add_mesh_block record_block{this};
        std::vector<TextRange> whole(1, whole_Buffer());
        walk_Ranges(whole, block, [&](const TextRange& r) { record_block(r.first, r.last); });
        return;
    }

    int block_number = 0;
    int element_id = 0;
    int part_id = 0;
    int property_id = 0;
    std::vector<int> node_ids;
    std::vector<int> eval_pt_numbers;
    std::vector<double> eval_pt_values;

    Rule eval_line = blanks() >> sp::str_p("EVAL_PT") >> blanks() >> sp::ch_p('=') >> blanks() >>
                     integer()[sp::push_back_a(eval_pt_numbers)] >> blanks() >> sp::str_p("PRE_FOFI") >> blanks() >>
                     sp::ch_p('=') >> blanks() >> real()[sp::push_back_a(eval_pt_values)] >> blanks() >>
                     real()[sp::push_back_a(eval_pt_values)] >> blanks() >>
                     real()[sp::push_back_a(eval_pt_values)] >> blanks() >> line_end();
    // Node IDs may continue on the following lines.
    Rule element_line = blanks() >> sp::str_p("NEL")[sp::clear_a(node_ids)] >> white_space() >>
                        integer()[sp::assign_a(element_id)] >> blanks() >> integer()[sp::assign_a(part_id)] >>
                        blanks() >> integer()[sp::assign_a(property_id)] >>
                        *(white_space() >> integer()[sp::push_back_a(node_ids)]) >> blanks() >> line_end();

    set_Element element_action{&element_id,   &part_id,         &property_id,   &node_ids,
                               &block_number, &eval_pt_numbers, &eval_pt_values};
    Rule record = (blanks() >> element_line >> *eval_line)[element_action];
    Rule block = white_space() >> sp::str_p("EL-TOP") >> blanks() >> integer()[sp::assign_a(block_number)] >>
                 white_space() >> *record >> white_space();

    add_parsed_block record_block{this};
    walk_Ranges(mesh_blocks, block, [&](const TextRange& r) { record_block(r.first, r.last); });
}
