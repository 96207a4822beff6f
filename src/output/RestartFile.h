#ifndef OLVEX_OUTPUT_RESTARTFILE_H
#define OLVEX_OUTPUT_RESTARTFILE_H

#include <string>

// The text restart file of the run. Model objects append their own blocks in
// input syntax, so a later run can read the file as input.
class RestartFile {
public:
    RestartFile();

    // Starts the file prefix + "_restart_file_" + number + ".dat", empty.
    void open_New(int number, std::string prefix);
    // Appends the text unchanged; the file is opened and closed on every call.
    void append(std::string text);

    const std::string& get_File_Name() const { return file_name; }

private:
    std::string file_name;
};

#endif
