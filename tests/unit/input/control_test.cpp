// The input control: reader choice, includes and the order of the reading
// phases.

#include "unit/input/ReaderFixture.h"
#include "control/ProblemBasis.h"
#include "input/InputControl.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"

#include <rlog/RLogChannel.h>
#include <rlog/RLogNode.h>

#include <sstream>

namespace {

// Pins the order in which the input control runs its reading phases, its choice of reader by file
// extension and its handling of included files. The phase test gives the control two recording
// readers in place of real ones; the other tests let it build its own readers on files in the
// scratch folder. The recording readers and the debug sink append to this one list, so reader
// operations and the log lines closing their phases can be compared as a single sequence. The list
// lives as long as the process, so a test clears it after its setup and before the run it
// measures.
std::vector<std::string> calls;

// Receives the debug lines, which reach no file.
class DebugSink : public rlog::RLogNode {
public:
    // Two steps are needed: addPublisher links the sink to the channel, but an rlog channel passes
    // messages on to a node that has declared interest. Without the second call the list would
    // hold no "log: " entries.
    DebugSink() {
        rlog::RLogNode* channel = rlog::GetGlobalChannel("debug");
        addPublisher(channel);
        channel->isInterested(this, true);
    }
    // The global channel outlives the sink, so the link has to be cut here. Doing it in this
    // destructor means no message can arrive once the override of publish is gone.
    ~DebugSink() override { clear(); }
protected:
    // The prefix keeps a message apart from a reader entry such as "A:read_Parts", since both
    // kinds share the list.
    void publish(const rlog::RLogData& data) override { calls.push_back(std::string("log: ") + data.msg); }
};

// A reader that only records which of its operations ran.
class RecordingReader : public InputBasis {
public:
    // The name becomes the prefix of this reader's entries; it is what tells two readers of the
    // same class apart in the list.
    RecordingReader(GlobalObjectManager* registry, std::string name) : InputBasis(registry), name_(std::move(name)) {}
    void note(const char* op) { calls.push_back(name_ + ":" + op); }

    // Answers that there are no further files and leaves the list of names untouched. The phase
    // test expects no "includes" entry, so asking for includes during load_Problem would break its
    // comparison.
    bool check_For_More_Input_Files(std::vector<std::string>&) override { note("includes"); return false; }
    // No row of the phase test names this operation either, so a call from load_Problem would show
    // up as an extra entry.
    void locate_Mesh_Blocks() override { note("locate_Mesh_Blocks"); }
    void read_Solvers() override { note("read_Solvers"); }
    void read_Analyses() override { note("read_Analyses"); }
    void read_Analyses_FSI() override { note("read_Analyses_FSI"); }
    void read_Analyses_Formfinding() override { note("read_Analyses_Formfinding"); }
    void read_Analyses_Cutting_Pattern() override { note("read_Analyses_Cutting_Pattern"); }
    void read_Analyses_Pneumatic() override { note("read_Analyses_Pneumatic"); }
    // Both arguments go into the entry, so the comparison covers the values handed to the reader
    // as well as the place of the call.
    void read_Output_Blocks(std::string output, std::string prefix) override {
        calls.push_back(name_ + ":read_Output_Blocks(" + output + "," + prefix + ")");
    }
    void read_Problem_Block() override { note("read_Problem_Block"); }
    // The flag is spelled out because a pass with true and a pass with false are different
    // operations for the sequence; the phase test accepts just the one with false. read_Elements
    // does the same.
    void read_Nodes(bool pre) override { note(pre ? "read_Nodes(true)" : "read_Nodes(false)"); }
    void read_Dirichlet_BCs() override { note("read_Dirichlet_BCs"); }
    void read_Neumann_BCs() override { note("read_Neumann_BCs"); }
    void read_Load_Curves() override { note("read_Load_Curves"); }
    void read_Comp_Cases() override { note("read_Comp_Cases"); }
    void read_Materials() override { note("read_Materials"); }
    void read_Properties() override { note("read_Properties"); }
    void read_Parts() override { note("read_Parts"); }
    void read_Chambers() override { note("read_Chambers"); }
    void read_Elements(bool pre) override { note(pre ? "read_Elements(true)" : "read_Elements(false)"); }
    void read_Interfaces() override { note("read_Interfaces"); }
    void read_Surfaces() override { note("read_Surfaces"); }
    void read_Domains() override { note("read_Domains"); }
    void read_Mesh_Regularization() override { note("read_Mesh_Regularization"); }
    void read_Contact_Interactions() override { note("read_Contact_Interactions"); }
    void read_Contact_Pairs() override { note("read_Contact_Pairs"); }
    void read_Contacts() override { note("read_Contacts"); }
    void read_Design_Nodes() override { note("read_Design_Nodes"); }
    void read_Design_Elements(DesignControl*) override { note("read_Design_Elements"); }
    void read_Design_Joints(DesignControl*) override { note("read_Design_Joints"); }
    void read_Design_Supports(DesignControl*) override { note("read_Design_Supports"); }
    void read_Design_Loads(DesignControl*) override { note("read_Design_Loads"); }
    void read_Design_Refinement(DesignControl*) override { note("read_Design_Refinement"); }
    void read_Element_Sets() override { note("read_Element_Sets"); }
    void read_Node_Sets() override { note("read_Node_Sets"); }
    void read_Opt_Bounds() override { note("read_Opt_Bounds"); }
    void read_Opt_Variables() override { note("read_Opt_Variables"); }
    void read_Opt_Link_Functions() override { note("read_Opt_Link_Functions"); }
    void read_Opt_Response_Functions() override { note("read_Opt_Response_Functions"); }
    void read_Opt_State_Derivatives() override { note("read_Opt_State_Derivatives"); }
    void read_Opt_Line_Searches() override { note("read_Opt_Line_Searches"); }
    void read_Opt_Convergence() override { note("read_Opt_Convergence"); }
    void read_Opt_Control() override { note("read_Opt_Control"); }
    void read_Model_Order_Reduction() override { note("read_Model_Order_Reduction"); }
    void read_Control_Problems() override { note("read_Control_Problems"); }
    void read_Actuators() override { note("read_Actuators"); }
    void read_Sensors() override { note("read_Sensors"); }
    void read_Ctrl_Nets() override { note("read_Ctrl_Nets"); }
    void read_Ctrl_Points() override { note("read_Ctrl_Points"); }
    void read_Nurbs_Setups() override { note("read_Nurbs_Setups"); }
    void read_Nurbs_Topologies() override { note("read_Nurbs_Topologies"); }

private:
    std::string name_;
};

// The least a masterjob needs to stand in the registry: an ID and a solve operation that does
// nothing. It lets the phase test look at what loading attaches to the jobs without solving
// anything.
class Job : public ProblemBasis {
public:
    explicit Job(int id) : ProblemBasis(id) {}
    void solve_Yourself() override {}
};

}  // namespace

// Compares the whole run with a table. A row is one phase: its operations in call order and the
// line logged when they are done. A row without operations stands for a line logged with no reader
// call before it, such as the creation of the DesignControl object.
TEST_F(ReaderTest, PhasesRunInTheirFixedOrderOverAllReaders) {
    // The phases as rows: operations in call order, then the line logged.
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"read_Output_Blocks(out,pre/)", "read_Solvers"}, "Reading of global data finished"},
        {{"read_Ctrl_Points", "read_Ctrl_Nets", "read_Nurbs_Setups", "read_Nurbs_Topologies"},
         "Reading of NURBS/BSPLINE topology finished"},
        {{"read_Materials", "read_Properties"}, "Reading of materials and properties finished"},
        {{"read_Parts"}, "Reading of parts finished"},
        {{}, "DesignControl object created"},
        {{"read_Design_Nodes"}, "Reading of design nodes finished"},
        {{"read_Design_Elements"}, "Reading of design elements finished"},
        {{"read_Design_Refinement"}, "Reading of design elements finished"},
        {{"read_Design_Joints"}, "Reading of design joints finished"},
        {{"read_Design_Supports"}, "Reading of design supports finished"},
        {{"read_Design_Loads"}, "Reading of design loads finished"},
        {{}, "Reading of design finished"},
        {{"read_Nodes(false)", "read_Node_Sets"}, "Reading of nodes finished"},
        {{"read_Chambers"}, "Reading of chambers finished"},
        {{"read_Elements(false)", "read_Element_Sets"}, "Reading of elements and element sets finished"},
        {{"read_Load_Curves"}, "Reading of Load Curves finished"},
        {{"read_Dirichlet_BCs"}, "Reading of Dirichlet bc's finished"},
        {{"read_Neumann_BCs"}, "Reading of Neumann bc's finished"},
        {{"read_Comp_Cases"}, "Reading of computation cases finished"},
        {{"read_Interfaces", "read_Surfaces"}, "Reading of Interfaces and Surfaces finished"},
        {{"read_Contact_Interactions", "read_Contact_Pairs", "read_Contacts"},
         "Reading of contact properties and contact pairs finished"},
        {{"read_Domains", "read_Model_Order_Reduction", "read_Actuators"}, "Reading of Actuators finished"},
        {{"read_Sensors"}, "Reading of Sensors finished"},
        {{"read_Mesh_Regularization"}, "Reading of Mesh Regularization finished"},
        {{"read_Analyses", "read_Analyses_Formfinding", "read_Analyses_FSI", "read_Analyses_Cutting_Pattern",
          "read_Analyses_Pneumatic"},
         "Reading of analysis block finished"},
        {{"read_Opt_Bounds", "read_Opt_Link_Functions", "read_Opt_Variables", "read_Opt_State_Derivatives",
          "read_Opt_Response_Functions", "read_Opt_Line_Searches", "read_Opt_Convergence", "read_Opt_Control"},
         "Reading of optimization data finished"},
        {{"read_Control_Problems", "read_Problem_Block"}, "Reading of problem block finished"},
    };
    // Flattens the table into the form the list takes. Both readers finish an operation before the
    // next one starts, so the row of materials and properties becomes A:read_Materials,
    // B:read_Materials, A:read_Properties, B:read_Properties and then its log line. Swapping the
    // two loops would describe reader A running a full phase before reader B.
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        for (const std::string& op : row.first) {
            expected.push_back("A:" + op);
            expected.push_back("B:" + op);
        }
        expected.push_back("log: " + row.second);
    }

    RecordingReader* a = new RecordingReader(registry, "A");
    RecordingReader* b = new RecordingReader(registry, "B");
    Job* job1 = new Job(1);
    Job* job2 = new Job(2);
    // The recording readers register no jobs, so the two masterjobs have to be in the registry
    // before load_Problem runs.
    registry->add_Masterjob(job1, true);
    registry->add_Masterjob(job2, true);
    InputControl control(std::vector<InputBasis*>{a, b}, "", "pre/", registry);
    // Drops whatever was recorded while the control was being built, so that the list starts with
    // the first phase.
    calls.clear();
    {
        // The inner scope limits listening to load_Problem: the sink is unlinked again before the
        // checks below run.
        DebugSink debug;
        control.load_Problem();
    }
    // Comparing the complete lists catches a missing call, an extra call and a changed order
    // alike.
    EXPECT_EQ(calls, expected);
    // The design model of the run is kept in the registry.
    EXPECT_NE(registry->get_DesignControl(), nullptr);
    // One restart file, shared by every masterjob.
    ASSERT_NE(job1->get_Restart_File(), nullptr);
    // Pointers are compared, not names: two separate files of the same name would fail here.
    EXPECT_EQ(job1->get_Restart_File(), job2->get_Restart_File());
    EXPECT_EQ(job1->get_Restart_File()->get_File_Name(), "");
}

// The choice is made in the constructor, so no test case here needs load_Problem. The refused
// names are not written to the scratch folder, and the message expected is still the one about the
// format.
TEST_F(ReaderTest, ReaderChoiceByExtension) {
    // Only the exact, lower-case "ans" and "nas" are refused.
    OLVEX_EXPECT_FATAL(InputControl("m.ans", "out", dir + "/", registry),
                       "ERROR: in InputControl::Load_Model: Ansys input format not yet implemented!");
    OLVEX_EXPECT_FATAL(InputControl("m.nas", "out", dir + "/", registry),
                       "ERROR: in InputControl::Load_Model: Nastran input format not yet implemented!");
    // Three lines, with no heading above them.
    OLVEX_EXPECT_FATAL_LINES(InputControl("", "out", dir + "/", registry),
                             (std::vector<std::string>{"ERROR: in InputControl::InputControl:",
                                                       "No input file has been specified!", "Exit!"}));
    // The accepted names do get a file, holding just a line break. They cover a name without an
    // extension, an extension in capitals and a name where "ans" stands before the last dot.
    write("noext", "\n");
    write("m.ANS", "\n");
    write("m.ans.txt", "\n");
    for (const char* name : {"noext", "m.ANS", "m.ans.txt"}) {
        InputControl control(name, "out", dir + "/", registry);
        EXPECT_EQ(control.get_Number_Of_Files(), 1) << name;
        // The cast fails for any other reader class, so this checks the kind of reader and not
        // merely that there is one.
        EXPECT_NE(dynamic_cast<InputOlvex*>(control.get_Readers()[0]), nullptr) << name;
    }
}

// Follows included files through construction and loading. The block names files without a folder,
// and the control puts its path prefix in front of them as it does for the master file.
TEST_F(ReaderTest, IncludedFilesAreReadFromThePathPrefix) {
    // The line EL-TOP 1 follows the names directly and must not be taken for a third include,
    // which the count of three files below confirms: the master and two includes.
    write("master.dat", "PC-INCLUDE\n  nodes.dat\n  more.nodes.dat\nEL-TOP 1\n");
    write("nodes.dat", "ND-COOR\n  NODE 1 X 0 Y 0 Z 0\n");
    write("more.nodes.dat", "ND-COOR\n  NODE 2 X 0 Y 0 Z 0\n");
    // The capture has to exist before the control, because the lines about files found are logged
    // during construction.
    olvex_test::LogCapture log;
    InputControl control("master.dat", "out", dir + "/", registry);
    EXPECT_EQ(control.get_Number_Of_Files(), 3);
    // The order matters too: the master file comes first, then the includes as listed in its
    // block.
    EXPECT_EQ(control.get_File_Names(),
              (std::vector<std::string>{dir + "/master.dat", dir + "/nodes.dat", dir + "/more.nodes.dat"}));
    EXPECT_EQ(log.messages("info"),
              (std::vector<std::string>{"Reading input file: " + dir + "/master.dat", " ",
                                        "2 additional input file(s) found:", " - " + dir + "/nodes.dat",
                                        " - " + dir + "/more.nodes.dat", " "}));
    control.load_Problem();
    // The two nodes come from different files, so finding both shows that the second include was
    // read as well as the first.
    EXPECT_NE(registry->get_Node_Of_Id(1, false), nullptr);
    EXPECT_NE(registry->get_Node_Of_Id(2, false), nullptr);
    EXPECT_TRUE(log.messages("error").empty());

    // An included file is not searched for includes: its block is unparsed.
    write("m2.dat", "PC-INCLUDE\n  inner.dat\n");
    write("inner.dat", "PC-INCLUDE\n  x.dat\n");
    // Two files are counted, m2.dat and inner.dat; x.dat, named inside inner.dat, is neither
    // counted nor written to the folder.
    InputControl nested("m2.dat", "out", dir + "/", registry);
    EXPECT_EQ(nested.get_Number_Of_Files(), 2);
    // Construction succeeds, and the run ends during loading, where the inner PC-INCLUDE block is
    // reported as text that no reading phase took.
    OLVEX_EXPECT_FATAL(nested.load_Problem(), "successfully parsed:\n.*PC-INCLUDE\n  x.dat\n\n");
}
