#ifndef OLVEX_OUTPUT_RESTARTFILE_H
#define OLVEX_OUTPUT_RESTARTFILE_H

#include <string>

// The text restart file of the run. Model objects append their own blocks in
// input syntax, so a later run can read the file as input.
//
// The text is collected in memory and replaces the file whole on close, so
// a failed or interrupted write leaves the previous file complete (also the
// file this run may have been started from).
class RestartFile {
public:
    RestartFile();

    // Starts the file prefix + "_restart_file_" + number + ".dat", empty. A
    // file still open is closed first.
    void open_New(int number, std::string prefix);
    // Appends the text unchanged.
    void append(std::string text);
    // Replaces the file on the disk with the text collected since open_New;
    // a file that cannot be written ends the run.
    void close();

    const std::string& get_File_Name() const { return file_name; }

private:
    std::string file_name;
    std::string text;
    bool open;
};

#endif
