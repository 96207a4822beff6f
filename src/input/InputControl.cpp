#include "input/InputControl.h"

#include "control/Domain.h"
#include "control/GlobalObjectManager.h"
#include "control/ProblemBasis.h"
#include "design/DesignControl.h"
#include "fem_kernel/elements/shell8/ElementShell8_smoothed.h"
#include "input/InputBasis.h"
#include "input/olvex/InputOlvex.h"
#include "output/LogSinks.h"
#include "optimization/OptProblemBasis.h"
#include "output/RestartFile.h"

#include <functional>
#include <memory>

InputControl::InputControl(std::string input_file_name, std::string output, std::string prefix,
                           GlobalObjectManager* reg)
    : number_of_files(1), path_prefix(std::move(prefix)), output_name(output.empty() ? "out" : output),
      registry(reg) {
    if (input_file_name.empty()) {
        // Three fixed lines, with no heading above them.
        OLVEX_FAIL_LINES("ERROR: in InputControl::InputControl:", "No input file has been specified!", "Exit!");
    }
    file_names.push_back(path_prefix + input_file_name);
    create_Master_Input_File_Object(registry);
    create_Slave_Input_File_Objects(registry);
}

InputControl::InputControl(std::vector<InputBasis*> given, std::string output, std::string prefix,
                           GlobalObjectManager* reg)
    : number_of_files(static_cast<int>(given.size())), path_prefix(std::move(prefix)),
      output_name(output.empty() ? "out" : output), registry(reg), readers(std::move(given)) {
    file_names.resize(readers.size());
}

namespace {

// The readers outlive their driver (the model's objects point into their
// text) and live until the process ends. This list, made once and never
// destroyed, keeps them reachable to the end, so a leak check at exit sees
// them kept, not lost.
std::vector<InputBasis*>& kept_Readers() {
    static auto* kept = new std::vector<InputBasis*>;
    return *kept;
}

}  // namespace

InputControl::~InputControl() {
    for (InputBasis* reader : readers)
        if (reader) kept_Readers().push_back(reader);
}

InputBasis* InputControl::create_Reader(const std::string& file_name, GlobalObjectManager* reg) {
    std::string::size_type dot = file_name.rfind('.');
    std::string extension = dot == std::string::npos ? file_name : file_name.substr(dot + 1);
    if (extension == "ans") {
        OLVEX_FAIL_LINES("Error in InputControl::Load_Model:",
                         "ERROR: in InputControl::Load_Model: Ansys input format not yet implemented!");
    }
    if (extension == "nas") {
        OLVEX_FAIL_LINES("Error in InputControl::Load_Model:",
                         "ERROR: in InputControl::Load_Model: Nastran input format not yet implemented!");
    }
    return new InputOlvex(reg, file_name);
}

void InputControl::create_Master_Input_File_Object(GlobalObjectManager* reg) {
    rInfo("Reading input file: %s", file_names[0].c_str());
    rInfo(" ");
    readers.assign(static_cast<std::size_t>(number_of_files), nullptr);
    readers[0] = create_Reader(file_names[0], reg);
}

void InputControl::create_Slave_Input_File_Objects(GlobalObjectManager* reg) {
    std::vector<std::string> included;
    if (!readers[0]->check_For_More_Input_Files(included)) return;

    number_of_files += static_cast<int>(included.size());
    for (const std::string& name : included) file_names.push_back(path_prefix + name);
    readers.resize(static_cast<std::size_t>(number_of_files), nullptr);

    rInfo("%i additional input file(s) found:", static_cast<int>(included.size()));
    for (std::size_t i = 1; i < file_names.size(); ++i) rInfo(" - %s", file_names[i].c_str());
    rInfo(" ");
    // Only the master file is searched for includes.
    for (std::size_t i = 1; i < file_names.size(); ++i) readers[i] = create_Reader(file_names[i], reg);
}

namespace {

// While the reading phases run, a fatal error names the block whose parse
// or action refused it, unless its own lines do, and lists the text that no
// block has accepted so far: a misspelt keyword or a value that is no number
// leaves text behind, and the look-up error it causes later is only its
// symptom.
struct ReadingReport {
    const std::vector<InputBasis*>* readers;
    // The error lines written while the reading runs.
    olvex_log::CaptureSink written;
};

void report_Unaccepted_Text(void* context) {
    const ReadingReport& report = *static_cast<const ReadingReport*>(context);
    const std::string refused = InputBasis::refused_Block_Line(report.written.messages("error"));
    if (!refused.empty()) rError("%s", refused.c_str());
    const auto& readers = *report.readers;
    std::vector<std::string> lines;
    for (const InputBasis* reader : readers) {
        if (!reader) continue;
        for (std::string& line : reader->describe_Unaccepted_Text()) lines.push_back(std::move(line));
    }
    if (lines.empty()) return;
    rError("Input text that no block has accepted so far (blocks of later reading steps are not read yet):");
    for (const std::string& line : lines) rError("  %s", line.c_str());
    // Numbers that an element line would need on its own line.
    for (const InputBasis* reader : readers)
        if (reader)
            for (const std::string& line : reader->describe_Cut_Element_Lines()) rError("%s", line.c_str());
}

// Sets the report for the lifetime of one reading.
struct UnacceptedTextReport {
    explicit UnacceptedTextReport(const std::vector<InputBasis*>& readers) {
        report.readers = &readers;
        olvex_Set_Fatal_Exit_Report(&report_Unaccepted_Text, &report);
    }
    ~UnacceptedTextReport() { olvex_Set_Fatal_Exit_Report(nullptr, nullptr); }
    UnacceptedTextReport(const UnacceptedTextReport&) = delete;
    UnacceptedTextReport& operator=(const UnacceptedTextReport&) = delete;

    ReadingReport report;
};

}  // namespace

void InputControl::load_Problem() {
    // Ends before the completeness check, which reports unaccepted text itself.
    std::unique_ptr<UnacceptedTextReport> report(new UnacceptedTextReport(readers));
    // The namings of Parts and properties are those of this reading only.
    InputOlvex::PartNaming_Map.clear();
    InputOlvex::PropertyNaming_Map.clear();
    // Each operation runs on every reader, in file order, before the next.
    auto on_All = [this](const std::function<void(InputBasis*)>& operation) {
        for (InputBasis* reader : readers) operation(reader);
    };

    on_All([this](InputBasis* r) { r->read_Output_Blocks(output_name, path_prefix); });
    on_All([](InputBasis* r) { r->read_Solvers(); });
    rDebug("Reading of global data finished");

    on_All([](InputBasis* r) { r->read_Ctrl_Points(); });
    on_All([](InputBasis* r) { r->read_Ctrl_Nets(); });
    on_All([](InputBasis* r) { r->read_Nurbs_Setups(); });
    on_All([](InputBasis* r) { r->read_Nurbs_Topologies(); });
    rDebug("Reading of NURBS/BSPLINE topology finished");

    on_All([](InputBasis* r) { r->read_Materials(); });
    on_All([](InputBasis* r) { r->read_Properties(); });
    rDebug("Reading of materials and properties finished");

    on_All([](InputBasis* r) { r->read_Parts(); });
    rDebug("Reading of parts finished");

    // Design phase: the one design model of the run, kept in the registry for
    // the domains and the optimizer, is filled by the design sections and
    // meshed before the node and element sections are read.
    DesignControl* design = new DesignControl();  // lives until the process ends
    registry->set_DesignControl(design);
    rDebug("DesignControl object created");
    load_Design_Model_To_Design(design);
    design->create_FE_Model(registry);
    rDebug("Reading of design finished");

    on_All([](InputBasis* r) { r->read_Nodes(false); });
    on_All([](InputBasis* r) { r->read_Node_Sets(); });
    rDebug("Reading of nodes finished");

    on_All([](InputBasis* r) { r->read_Chambers(); });
    rDebug("Reading of chambers finished");

    on_All([](InputBasis* r) { r->read_Elements(false); });
    on_All([](InputBasis* r) { r->read_Element_Sets(); });
    InputOlvex::refuse_Folded_Membranes();
    // The mesh is complete: shell triangles find their edge neighbours.
    if (registry) {
        std::vector<ElementBasis*> elements;
        for (const auto& entry : registry->elements()) elements.push_back(entry.second);
        s8_set_triangle_neighbours(elements);
    }
    rDebug("Reading of elements and element sets finished");

    on_All([](InputBasis* r) { r->read_Load_Curves(); });
    rDebug("Reading of Load Curves finished");

    on_All([](InputBasis* r) { r->read_Dirichlet_BCs(); });
    rDebug("Reading of Dirichlet bc's finished");

    on_All([](InputBasis* r) { r->read_Neumann_BCs(); });
    rDebug("Reading of Neumann bc's finished");

    on_All([](InputBasis* r) { r->read_Comp_Cases(); });
    rDebug("Reading of computation cases finished");

    on_All([](InputBasis* r) { r->read_Interfaces(); });
    on_All([](InputBasis* r) { r->read_Surfaces(); });
    rDebug("Reading of Interfaces and Surfaces finished");

    on_All([](InputBasis* r) { r->read_Contact_Interactions(); });
    on_All([](InputBasis* r) { r->read_Contact_Pairs(); });
    on_All([](InputBasis* r) { r->read_Contacts(); });
    rDebug("Reading of contact properties and contact pairs finished");

    on_All([](InputBasis* r) { r->read_Domains(); });
    // The domains are known: a shell triangle keeps an edge neighbour only
    // where every domain holding one of the two holds the other, so that no
    // domain takes nodes from elements it does not hold.
    if (registry) {
        std::vector<ElementBasis*> elements;
        for (const auto& entry : registry->elements()) elements.push_back(entry.second);
        std::vector<const std::vector<ElementBasis*>*> domains;
        for (const auto& entry : InputOlvex::Domain_Map)
            if (entry.second) domains.push_back(&entry.second->get_Elements());
        s8_keep_neighbours_within(elements, domains);
    }
    on_All([](InputBasis* r) { r->read_Model_Order_Reduction(); });
    on_All([](InputBasis* r) { r->read_Actuators(); });
    rDebug("Reading of Actuators finished");

    on_All([](InputBasis* r) { r->read_Sensors(); });
    rDebug("Reading of Sensors finished");

    on_All([](InputBasis* r) { r->read_Mesh_Regularization(); });
    rDebug("Reading of Mesh Regularization finished");

    on_All([](InputBasis* r) { r->read_Analyses(); });
    on_All([](InputBasis* r) { r->read_Analyses_Formfinding(); });
    on_All([](InputBasis* r) { r->read_Analyses_FSI(); });
    on_All([](InputBasis* r) { r->read_Analyses_Cutting_Pattern(); });
    on_All([](InputBasis* r) { r->read_Analyses_Pneumatic(); });
    rDebug("Reading of analysis block finished");

    on_All([](InputBasis* r) { r->read_Opt_Bounds(); });
    on_All([](InputBasis* r) { r->read_Opt_Link_Functions(); });
    on_All([](InputBasis* r) { r->read_Opt_Variables(); });
    on_All([](InputBasis* r) { r->read_Opt_State_Derivatives(); });
    on_All([](InputBasis* r) { r->read_Opt_Response_Functions(); });
    on_All([](InputBasis* r) { r->read_Opt_Line_Searches(); });
    on_All([](InputBasis* r) { r->read_Opt_Convergence(); });
    on_All([](InputBasis* r) { r->read_Opt_Control(); });
    rDebug("Reading of optimization data finished");

    on_All([](InputBasis* r) { r->read_Control_Problems(); });
    on_All([](InputBasis* r) { r->read_Problem_Block(); });
    rDebug("Reading of problem block finished");

    report.reset();
    on_All([](InputBasis* r) { r->check_For_Complete_Parse(); });
    InputOlvex::warn_Unused_Parts_And_Properties();

    // One restart file, shared by all masterjobs, lives until the process
    // ends. Optimization problems may also be driven by another problem than
    // the run loop; every one of them writes its restart data to the same file.
    const std::vector<ProblemBasis*> masterjobs = InputBasis::get_Masterjobs();
    InputOlvex::warn_Writers_Left_Out_Of_Optimization(masterjobs);
    if (masterjobs.empty() && InputOlvex::OptProblem_Map.empty()) return;
    RestartFile* restart = new RestartFile();
    for (ProblemBasis* job : masterjobs) job->set_Restart_File(restart);
    for (auto& entry : InputOlvex::OptProblem_Map) entry.second->set_Restart_File(restart);
}

void InputControl::load_Design_Model_To_Design(DesignControl* design) {
    for (InputBasis* r : readers) r->read_Design_Nodes();
    rDebug("Reading of design nodes finished");
    for (InputBasis* r : readers) r->read_Design_Elements(design);
    rDebug("Reading of design elements finished");
    for (InputBasis* r : readers) r->read_Design_Refinement(design);
    rDebug("Reading of design elements finished");
    for (InputBasis* r : readers) r->read_Design_Joints(design);
    rDebug("Reading of design joints finished");
    for (InputBasis* r : readers) r->read_Design_Supports(design);
    rDebug("Reading of design supports finished");
    for (InputBasis* r : readers) r->read_Design_Loads(design);
    rDebug("Reading of design loads finished");
}
