#ifndef OLVEX_TESTS_UNIT_MODELINPUT_MODELINPUTFIXTURE_H
#define OLVEX_TESTS_UNIT_MODELINPUT_MODELINPUTFIXTURE_H

// A reader on a small input text with a fresh registry, the reader-side
// maps emptied, and element records built as simple test elements (the
// element classes of the input need more than these tests do).

#include "unit/input/ReaderFixture.h"
#include "unit/fem_kernel/KernelFixtures.h"

#include "control/GlobalObjectManager.h"
#include "control/Part.h"
#include "input/olvex/InputOlvex.h"
#include "support/LogCapture.h"

class ModelInputTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        clear_Reader_Maps();
        InputOlvex::element_Record_Handler = &build_Test_Element;
    }
    void TearDown() override {
        InputOlvex::element_Record_Handler = &InputOlvex::build_Element;
        ReaderTest::TearDown();
    }

    // An element record as a test element of the record's part, nodes and
    // property ID, registered with its EL-TOP block.
    static void build_Test_Element(const InputOlvex::ElementRecord& r) {
        GlobalObjectManager* registry = InputBasis::get_Registry();
        std::vector<Node*> nodes;
        for (int id : r.node_ids) nodes.push_back(registry->get_Node_Of_Id(id, true));
        auto* element = new kernel_test::TestElement(r.element_id, registry->get_Part_Of_Id(r.part_id, true), nodes,
                                                     nullptr, r.property_id);
        InputOlvex::register_Element(element, r.block_number);
    }

    // Reads the model sections of the text in the reading order of the
    // program (the ones these tests need).
    InputOlvex* read_Model(const std::string& text) {
        InputOlvex* r = reader_On(text);
        r->read_Materials();
        r->read_Properties();
        r->read_Parts();
        r->read_Nodes(false);
        r->read_Node_Sets();
        r->read_Elements(false);
        r->read_Element_Sets();
        r->read_Load_Curves();
        r->read_Dirichlet_BCs();
        r->read_Neumann_BCs();
        r->read_Comp_Cases();
        r->read_Domains();
        return r;
    }
};

#endif
