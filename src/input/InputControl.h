#ifndef OLVEX_INPUT_INPUTCONTROL_H
#define OLVEX_INPUT_INPUTCONTROL_H

#include <string>
#include <vector>

class GlobalObjectManager;
class InputBasis;
class DesignControl;

// Drives the reading of the model: one reader for the master file and one
// for each file its "PC-INCLUDE" block names, then every section operation
// of all readers in a fixed order of phases, so a block refers only to kinds
// of objects read in an earlier phase. At the end each reader's text must be
// fully accepted, and every masterjob gets the restart file of the run.
class InputControl {
public:
    // Builds the readers (reading and pre-scanning their files).
    InputControl(std::string input_file_name, std::string output_name, std::string path_prefix,
                 GlobalObjectManager* registry);
    // Takes readers that the caller built (one per file, master first).
    InputControl(std::vector<InputBasis*> readers, std::string output_name, std::string path_prefix,
                 GlobalObjectManager* registry);
    ~InputControl();
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    // Runs all reading phases, the completeness check and hands out the
    // restart file.
    void load_Problem();
    // The design sections of all readers, in their fixed order.
    void load_Design_Model_To_Design(DesignControl* design);

    int get_Number_Of_Files() const { return number_of_files; }
    const std::vector<std::string>& get_File_Names() const { return file_names; }
    const std::vector<InputBasis*>& get_Readers() const { return readers; }

private:
    void create_Master_Input_File_Object(GlobalObjectManager* registry);
    void create_Slave_Input_File_Objects(GlobalObjectManager* registry);
    // The reader for one file, chosen by the file name's extension.
    InputBasis* create_Reader(const std::string& file_name, GlobalObjectManager* registry);

    int number_of_files;
    std::vector<std::string> file_names;
    std::string path_prefix;
    std::string output_name;
    GlobalObjectManager* registry;
    std::vector<InputBasis*> readers;  // never deleted: they live until the process ends (see the destructor)
};

#endif
