// ProblemBasis::write_Configuration: what a problem hands a writer, in which
// order, and when it refuses a data type.

#include "unit/fem_kernel/KernelFixtures.h"

#include "control/Part.h"
#include "control/ProblemBasis.h"
#include "support/ModelFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// A writer that records every call as one line of text.
class RecordingWriter : public olvex_test::NullWriter {
public:
    // wanted holds the data types that output_Necessary accepts; writes_geometry is the answer of
    // write_geometry.
    explicit RecordingWriter(std::set<int> wanted, bool writes_geometry = false)
        : wanted_(std::move(wanted)), writes_geometry_(writes_geometry) {}
    std::vector<std::string> calls;

    bool output_Necessary(int data_type) override { return wanted_.count(data_type) > 0; }
    // The call is recorded before the answer is given, so a refused geometry also shows up in
    // calls.
    bool write_geometry(Domain*, int number, int data_type) override {
        calls.push_back("geometry " + std::to_string(number) + " " + std::to_string(data_type));
        return writes_geometry_;
    }
    void write_Node_Geometry(int id, std::vector<double> c, int label, int type) override {
        // A default stream prints 1.5 and 0 in short form, which the expected texts rely on;
        // std::to_string would give 1.500000.
        std::ostringstream s;
        s << "node " << id << " " << c[0] << " " << c[1] << " " << c[2] << " " << label << " " << type;
        calls.push_back(s.str());
    }
    void write_Element_Topology(int id, std::vector<int> nodes, std::string part, int part_id, int disc,
                                int type) override {
        std::ostringstream s;
        s << "element " << id << " [";
        for (int n : nodes) s << " " << n;
        s << " ] " << part << " " << part_id << " " << disc << " " << type;
        calls.push_back(s.str());
    }
    void write_Output_Files() override { calls.push_back("flush"); }

private:
    std::set<int> wanted_;
    bool writes_geometry_;
};

// Solving does nothing here, because the tests call write_Configuration directly.
struct Problem : ProblemBasis {
    Problem() : ProblemBasis(1) {}
    void solve_Yourself() override {}
};

class Configuration : public ::testing::Test {
protected:
    Configuration() : part(2, "ROOF") {
        // The IDs 5, 3, 9 are deliberately unsorted: a sort on the way to the writer would change
        // the recorded order.
        nodes = {new Node(5, 0.0, 0.0, 0.0), new Node(3, 1.5, 0.0, 0.0), new Node(9, 1.0, 2.0, 0.5)};
        // The element's own node order (9, 5, 3) differs from ascending IDs.
        element = new kernel_test::TestElement(11, &part, {nodes[2], nodes[0], nodes[1]});
    }
    Part part;
    std::vector<Node*> nodes;
    ElementBasis* element;
    Problem problem;
};

TEST_F(Configuration, MeshVariantHandsNodesThenElementsThenFlushes) {
    RecordingWriter writer({0, 1});
    problem.write_Configuration(nodes, {element}, 0, 1, 0, &writer);
    // Taken from the element, so the expected text does not fix the number of the discretization
    // type.
    std::string disc = std::to_string(element->get_Discretization_Type());
    // Nodes come in the order of the list passed in, and the element keeps its own node order 9,
    // 5, 3. The trailing 0 and 1 are the data types asked for nodes and elements, and the flush
    // comes last.
    EXPECT_EQ(writer.calls, (std::vector<std::string>{"node 5 0 0 0 0 0", "node 3 1.5 0 0 0 0", "node 9 1 2 0.5 0 0",
                                                       "element 11 [ 9 5 3 ] ROOF 2 " + disc + " 1", "flush"}));
}

TEST_F(Configuration, MeshVariantWritesOnlyWhatTheWriterWants) {
    RecordingWriter nodes_only({0});
    problem.write_Configuration(nodes, {element}, 0, 1, 0, &nodes_only);
    // Three nodes and the flush; the element is left out because its type 1 is not wanted.
    EXPECT_EQ(nodes_only.calls.size(), 4u);
    EXPECT_EQ(nodes_only.calls.back(), "flush");

    RecordingWriter nothing({});
    problem.write_Configuration(nodes, {element}, 0, 1, 0, &nothing);
    // When neither type is wanted, even the flush is left out.
    EXPECT_TRUE(nothing.calls.empty());
}

TEST_F(Configuration, InvalidElementDataTypesEndTheRunOnlyWhenAnElementIsWritten) {
    // The writer wants the types 5 and 16 too, so it is the check of the type and not the writer's
    // refusal that ends the run.
    RecordingWriter wants_all({0, 1, 5, 16});
    problem.write_Configuration(nodes, {}, 0, 5, 0, &wants_all);  // no element: not checked
    OLVEX_EXPECT_FATAL(problem.write_Configuration(nodes, {element}, 0, 5, 0, &wants_all),
                       "ProblemBasis::write_Configuration, desired output_data_type not valid!\n.*Exit!");
    // Type 16 has its own message, different from the one for an unknown type such as 5.
    OLVEX_EXPECT_FATAL(problem.write_Configuration(nodes, {element}, 0, 16, 0, &wants_all),
                       "ProblemBasis::write_Configuration, no TRILINOS package available!\n.*Output of domain "
                       "decomposition results not possible! Exit!");
}

TEST_F(Configuration, GeometryVariant) {
    RecordingWriter refuses({0, 1});
    EXPECT_FALSE(problem.write_Configuration(nullptr, 0, 1, 0, &refuses));
    // The writer's answer false is passed back to the caller. There is one recorded call, with
    // neither a second geometry nor a flush after it.
    EXPECT_EQ(refuses.calls, (std::vector<std::string>{"geometry 0 0"}));

    RecordingWriter writes({0, 1}, true);
    EXPECT_TRUE(problem.write_Configuration(nullptr, 0, 1, 0, &writes));

    // A writer that wants neither data type ends the call before the type is checked.
    RecordingWriter nothing({});
    EXPECT_FALSE(problem.write_Configuration(nullptr, 0, 7, 0, &nothing));
    EXPECT_TRUE(nothing.calls.empty());
    // With 7 among the wanted types, the same arguments that returned false above now reach the
    // type check and end the run.
    RecordingWriter wants_seven({0, 7});
    OLVEX_EXPECT_FATAL(problem.write_Configuration(nullptr, 0, 7, 0, &wants_seven),
                       "ProblemBasis::write_Configuration, desired output_data_type not valid!\n.*Exit!");
}

}  // namespace
