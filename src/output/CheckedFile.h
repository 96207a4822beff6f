#ifndef OLVEX_OUTPUT_CHECKEDFILE_H
#define OLVEX_OUTPUT_CHECKEDFILE_H

#include <string>

// Checked writing of the files a run produces (results, restart files,
// curves, matrices, side files).
//
// Every step (open, write, flush to the disk where asked, close, rename) is
// checked. A step that fails logs on the error channel
//   "Error in <operation>:"
//   "File '<name>' could not be <step>: <reason of the system>."
//   "Exit!"
// and ends the run with -1; nothing is written silently in part. `operation`
// names the writer's class and function, as the error headings do.
namespace checked_file {

// Creates the file empty, or empties it.
void empty_File(const std::string& name, const char* operation);
// Appends the text to the file, creating it when missing.
void append_Text(const std::string& name, const std::string& text, const char* operation);
// Writes the text as the whole new content of the file.
void write_Text(const std::string& name, const std::string& text, const char* operation);
// Replaces the file whole: the text goes to a temporary file in the same
// folder ("<name>.tmp"), is synced to the disk, and the temporary file is
// renamed over the file. A failure or a crash leaves the previous file as it
// was. A name that is a symbolic link replaces the file the link points to;
// a name that is no regular file (a device, a pipe) is written in place.
void replace_Whole(const std::string& name, const std::string& text, const char* operation);

// The name of the temporary file of replace_Whole.
std::string temporary_Name(const std::string& name);

// The steps below, for the log files, which cannot report through the log.
// Writes all of the text to the descriptor (again after an interruption);
// the error number of a failed write, or 0.
int write_All(int fd, const std::string& text);
// Closes the descriptor; the error number of a failed close, or 0 (an
// interrupted close counts as done: the descriptor is released either way).
int close_Fd(int fd);
// The line of a failed step: "File '<name>' could not be <step>: <reason>."
std::string file_Failure(const std::string& name, const char* step, int error);

}  // namespace checked_file

#endif
