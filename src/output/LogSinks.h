#ifndef OLVEX_OUTPUT_LOGSINKS_H
#define OLVEX_OUTPUT_LOGSINKS_H

// Log set-up of the program.
//
// Every logging statement publishes one printf-style record on one of the four
// rlog channels under the component R_LOG_OLVEX:
//   rError(fmt, ...)   -> "error"
//   rWarning(fmt, ...) -> "warning"
//   rInfo(fmt, ...)    -> "info"
//   rDebug(fmt, ...)   -> "debug" (reaches no sink)
// Text that comes from the input always goes in as a "%s" argument, never as
// the format itself.

#include <rlog/rlog.h>
#include <rlog/RLogNode.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace olvex_log {

// The lines of one fatal error, in the order they are written.
using Lines = std::vector<std::string>;

// A sink that writes every record it receives to one file descriptor.
// File sinks write "HH:MM:SS (file:line) message\n",
// standard-error sinks "HH:MM:SS message\n".
// A sink of a log file (file_name given) that cannot write ends the run
// (see attach_File_Sinks).
class FdSink : public rlog::RLogNode {
public:
    FdSink(int fd, bool with_source, std::string file_name = "");
    ~FdSink() override;
    void subscribe_To(const char* channel);
    // Writes one record as publish does, for a message that cannot be
    // published (from inside a sink).
    void write_Message(const std::string& message, const char* source_file, int source_line);
protected:
    void publish(const rlog::RLogData& data) override;
private:
    int fd_;
    bool with_source_;
    std::string file_name_;  // "" for standard error
};

// One captured record, for tests and tools that read the log back.
struct Record {
    std::string channel;  // "error", "warning", "info" or "debug"
    std::string file;     // source file name without directories
    int line;
    std::string message;
};

// A sink that keeps the records of the channels it subscribes to in memory.
class CaptureSink : public rlog::RLogNode {
public:
    CaptureSink();
    ~CaptureSink() override;
    const std::vector<Record>& records() const { return records_; }
    std::vector<std::string> messages(const std::string& channel) const;
    void clear() { records_.clear(); }
protected:
    void publish(const rlog::RLogData& data) override;
private:
    std::vector<Record> records_;
};

// Attaches the standard-error sinks of "error", "warning" and "info".
// Safe to call more than once.
void attach_Stderr_Sinks();
// Attaches the file sinks: "error" and "warning" to err_fd, "info" to log_fd
// (the standard-error sinks first, when not yet attached). A descriptor
// below 0 gets no sink. The names are the files' names for messages.
//
// A log file that cannot be written ends the run: its sinks write no more,
// and at the next record of the info channel (once it has reached every
// sink), at a fatal error, or at close_Log_Files, whichever comes first,
//   "Error in FdSink::publish:"
//   "File '<name>' could not be written: <reason of the system>."
//   "Exit!"
// go to standard error and to the error log file (unless it is the one that
// failed), and the run ends with exit code -1. Standard error keeps every
// record.
void attach_File_Sinks(int err_fd, const std::string& err_name, int log_fd, const std::string& log_name);
// Detaches the file sinks and closes their files. The lines of a failure:
// "Error in <where>:", one line for a log file that could not be written and
// one for each that could not be closed, "Exit!"; none when all went well.
Lines close_Log_Files(const char* where);
// Detaches every sink attached by the calls above.
void detach_All_Sinks();

// Local time as "HH:MM:SS " (with the trailing blank).
std::string time_Stamp();

// printf into a string, for one line of a message.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The heading of a fatal error: "Error in <where>:".
std::string heading(const char* where);

// The lines under the heading of `where` (for texts kept in one piece and
// raised from several places).
Lines headed(const char* where, Lines lines);

}  // namespace olvex_log

// The one way to end the run on a fatal error.
//
//   OLVEX_FAIL(where, format, ...)        "Error in <where>:", the message, "Exit!"
//   OLVEX_REQUIRE(cond, where, format, ...)   OLVEX_FAIL unless cond holds
//   OLVEX_FAIL_LINES(line, ...)           each line as it stands, for a text
//                                         whose heading or closing differ
//
// The lines go to the error channel and the run ends through olvex_Fatal_Exit
// (exit code -1). They are macros so that the file sinks name the place of the
// failure, not this header. The lines are C strings or std::strings, or one
// whole olvex_log::Lines built beforehand.
#define OLVEX_FAIL_LINES(...)                                                    \
    do {                                                                         \
        for (const std::string& olvex_fail_line_ : olvex_log::Lines{__VA_ARGS__}) \
            rError("%s", olvex_fail_line_.c_str());                              \
        olvex_Fatal_Exit();                                                      \
    } while (0)

#define OLVEX_FAIL(where, ...) \
    OLVEX_FAIL_LINES(olvex_log::heading(where), olvex_log::format(__VA_ARGS__), "Exit!")

#define OLVEX_REQUIRE(cond, where, ...)                 \
    do {                                                \
        if (!(cond)) OLVEX_FAIL(where, __VA_ARGS__);    \
    } while (0)

// Ends the process after a fatal error, with exit code -1.
[[noreturn]] void olvex_Fatal_Exit();

// Ends the process when memory runs out in a solver package: the line goes to
// standard output, as the package itself writes it, and the exit code is 1.
[[noreturn]] void olvex_Out_Of_Memory_Exit(const char* line);

// A report that olvex_Fatal_Exit writes before the process ends, after the
// error's own lines (a reader sets one while it reads, to add what it knows
// about the input). One report at a time; a null report removes it.
void olvex_Set_Fatal_Exit_Report(void (*report)(void* context), void* context);

#endif
