#include "input/InputControl.h"

#include "control/GlobalObjectManager.h"
#include "control/ProblemBasis.h"
#include "output/LogSinks.h"
#include "output/RestartFile.h"

InputControl::InputControl(std::string input_file_name, std::string output, std::string prefix,
                           GlobalObjectManager* reg)
    : number_of_files(0), path_prefix(std::move(prefix)), output_name(output.empty() ? "out" : output),
      registry(reg) {
    if (input_file_name.empty()) {
        rError("ERROR: in InputControl::InputControl:");
        rError("No input file has been specified!");
        rError("Exit!");
        olvex_Fatal_Exit();
    }
    file_names.push_back(path_prefix + input_file_name);
    number_of_files = 1;
}

InputControl::~InputControl() {}

void InputControl::load_Problem() {
    RestartFile* restart = new RestartFile();
    for (ProblemBasis* job : registry->get_Masterjobs()) job->set_Restart_File(restart);
}
