#ifndef OLVEX_INPUT_INPUTCONTROL_H
#define OLVEX_INPUT_INPUTCONTROL_H

#include <string>
#include <vector>

class GlobalObjectManager;

// Drives the reading of the model.
// (Stand-in until the reader lands: it reads nothing yet.)
class InputControl {
public:
    InputControl(std::string input_file_name, std::string output_name, std::string path_prefix,
                 GlobalObjectManager* registry);
    ~InputControl();

    void load_Problem();

private:
    int number_of_files;
    std::vector<std::string> file_names;
    std::string path_prefix;
    std::string output_name;
    GlobalObjectManager* registry;
};

#endif
