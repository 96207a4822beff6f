#include "output/LogSinks.h"

#include "output/CheckedFile.h"
#include "output/FatalExitNote.h"

#include <rlog/RLogChannel.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace olvex_log {

namespace {

const char* base_Name(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::unique_ptr<FdSink> g_stderr_error, g_stderr_warning, g_stderr_info;
std::unique_ptr<FdSink> g_file_error, g_file_warning, g_file_info;

// The log files behind the file sinks (descriptor -1: none).
struct LogFile {
    int fd = -1;
    std::string name;
};
LogFile g_err_file, g_log_file;

// The first log file that could not be written, and the system's reason.
// Its sinks write nothing more. The run ends once the record being
// published has reached every other sink: at the next record on the info
// channel (every step of a run logs one), at a fatal error, or at the end.
std::string g_failed_file;
int g_failed_error = 0;

std::unique_ptr<FdSink> make_Sink(int fd, bool with_source, const char* channel, const std::string& file_name = "") {
    auto sink = std::make_unique<FdSink>(fd, with_source, file_name);
    sink->subscribe_To(channel);
    return sink;
}

// The sink that receives a record of the info channel last.
const FdSink* last_Info_Sink() { return g_file_info ? g_file_info.get() : g_stderr_info.get(); }

// The reason of the failed log file, on standard error and in the error log
// file unless that failed, written straight to them: no record can be
// published from inside a sink, where the publishing channel holds its lock.
void report_Failed_Log_File() {
    if (g_failed_file.empty()) return;
    const Lines lines = {heading("FdSink::publish"), checked_file::file_Failure(g_failed_file, "written", g_failed_error),
                         "Exit!"};
    for (const std::string& line : lines) {
        if (g_stderr_error) g_stderr_error->write_Message(line, __FILE__, __LINE__);
        if (g_file_error) g_file_error->write_Message(line, __FILE__, __LINE__);
    }
    g_failed_file.clear();
}

}  // namespace

std::string time_Stamp() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02i:%02i:%02i ", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string heading(const char* where) { return std::string("Error in ") + where + ":"; }

Lines headed(const char* where, Lines lines) {
    lines.insert(lines.begin(), heading(where));
    return lines;
}

FdSink::FdSink(int fd, bool with_source, std::string file_name)
    : fd_(fd), with_source_(with_source), file_name_(std::move(file_name)) {}

FdSink::~FdSink() { clear(); }

namespace {
void subscribe(rlog::RLogNode* sink, const char* channel) {
    rlog::RLogNode* node = rlog::GetGlobalChannel(channel);
    sink->addPublisher(node);
    node->isInterested(sink, true);
}
}  // namespace

void FdSink::subscribe_To(const char* channel) { subscribe(this, channel); }

void FdSink::publish(const rlog::RLogData& data) {
    write_Message(data.msg, data.publisher->fileName, data.publisher->lineNum);
    if (this != last_Info_Sink() || g_failed_file.empty()) return;
    // A log file failed: the run ends now that this record is everywhere.
    // The channel that publishes it holds its lock, and the log objects'
    // destructors would wait for it: the run ends by quick_exit, which runs
    // only the handlers registered for it (the run lock's) and no destructor.
    report_Failed_Log_File();
    std::fflush(nullptr);
    std::quick_exit(-1);
}

void FdSink::write_Message(const std::string& message, const char* source_file, int source_line) {
    if (!file_name_.empty() && file_name_ == g_failed_file) return;
    std::string text = time_Stamp();
    if (with_source_) {
        text += "(";
        text += base_Name(source_file);
        text += ":";
        text += std::to_string(source_line);
        text += ") ";
    }
    text += message;
    text += "\n";
    const int error = checked_file::write_All(fd_, text);
    // Standard error has no other place to report its own failure.
    if (error != 0 && !file_name_.empty() && g_failed_file.empty()) {
        g_failed_file = file_name_;
        g_failed_error = error;
    }
}

CaptureSink::CaptureSink() {
    subscribe(this, "error");
    subscribe(this, "warning");
    subscribe(this, "info");
}

CaptureSink::~CaptureSink() { clear(); }

void CaptureSink::publish(const rlog::RLogData& data) {
    Record r;
    r.channel = data.publisher->channel ? data.publisher->channel->name() : "";
    r.file = base_Name(data.publisher->fileName);
    r.line = data.publisher->lineNum;
    r.message = data.msg;
    records_.push_back(r);
}

std::vector<std::string> CaptureSink::messages(const std::string& channel) const {
    std::vector<std::string> out;
    for (const Record& r : records_)
        if (channel.empty() || r.channel == channel) out.push_back(r.message);
    return out;
}

void attach_Stderr_Sinks() {
    if (g_stderr_error) return;
    g_stderr_error = make_Sink(STDERR_FILENO, false, "error");
    g_stderr_warning = make_Sink(STDERR_FILENO, false, "warning");
    g_stderr_info = make_Sink(STDERR_FILENO, false, "info");
}

void attach_File_Sinks(int err_fd, const std::string& err_name, int log_fd, const std::string& log_name) {
    // A channel hands a record to its sinks in the order they were attached:
    // standard error, attached first, has every record before a log file
    // can fail.
    attach_Stderr_Sinks();
    g_err_file = LogFile{err_fd, err_name};
    g_log_file = LogFile{log_fd, log_name};
    if (err_fd >= 0) {
        g_file_error = make_Sink(err_fd, true, "error", err_name);
        g_file_warning = make_Sink(err_fd, true, "warning", err_name);
    }
    if (log_fd >= 0) g_file_info = make_Sink(log_fd, true, "info", log_name);
}

Lines close_Log_Files(const char* where) {
    g_file_error.reset();
    g_file_warning.reset();
    g_file_info.reset();
    Lines failure;
    if (!g_failed_file.empty()) {
        failure.push_back(checked_file::file_Failure(g_failed_file, "written", g_failed_error));
        g_failed_file.clear();
    }
    for (LogFile* file : {&g_err_file, &g_log_file}) {
        if (file->fd < 0) continue;
        if (const int error = checked_file::close_Fd(file->fd))
            failure.push_back(checked_file::file_Failure(file->name, "closed", error));
        *file = LogFile();
    }
    if (failure.empty()) return failure;
    failure.insert(failure.begin(), heading(where));
    failure.push_back("Exit!");
    return failure;
}

void detach_All_Sinks() {
    g_file_error.reset();
    g_file_warning.reset();
    g_file_info.reset();
    g_stderr_error.reset();
    g_stderr_warning.reset();
    g_stderr_info.reset();
}

}  // namespace olvex_log

namespace {
void (*g_fatal_exit_report)(void*) = nullptr;
void* g_fatal_exit_context = nullptr;
}  // namespace

void olvex_Set_Fatal_Exit_Report(void (*report)(void* context), void* context) {
    g_fatal_exit_report = report;
    g_fatal_exit_context = context;
}

// The report a FatalExitNote finds set when its scope begins, which it sets
// again when its scope ends.
FatalExitNote::OuterReport FatalExitNote::current_Report() {
    return OuterReport{g_fatal_exit_report, g_fatal_exit_context};
}

void olvex_Out_Of_Memory_Exit(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
    std::exit(1);
}

void olvex_Fatal_Exit() {
    // Taken off first: a fatal error inside the report ends the run plainly.
    if (void (*report)(void*) = g_fatal_exit_report) {
        g_fatal_exit_report = nullptr;
        report(g_fatal_exit_context);
    }
    olvex_log::report_Failed_Log_File();
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    // A fatal error ends the run from deep inside, with the model still in
    // use: check for leaks now, while it is reachable from the stack and the
    // static tables, not after exit has torn the tables down.
    __lsan_do_leak_check();
#endif
    std::exit(-1);
}
