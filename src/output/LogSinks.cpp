#include "output/LogSinks.h"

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

void write_All(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::unique_ptr<FdSink> g_stderr_error, g_stderr_warning, g_stderr_info;
std::unique_ptr<FdSink> g_file_error, g_file_warning, g_file_info;

std::unique_ptr<FdSink> make_Sink(int fd, bool with_source, const char* channel) {
    auto sink = std::make_unique<FdSink>(fd, with_source);
    sink->subscribe_To(channel);
    return sink;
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

FdSink::FdSink(int fd, bool with_source) : fd_(fd), with_source_(with_source) {}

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
    std::string text = time_Stamp();
    if (with_source_) {
        text += "(";
        text += base_Name(data.publisher->fileName);
        text += ":";
        text += std::to_string(data.publisher->lineNum);
        text += ") ";
    }
    text += data.msg;
    text += "\n";
    write_All(fd_, text);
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

void attach_File_Sinks(int err_fd, int log_fd) {
    g_file_error = make_Sink(err_fd, true, "error");
    g_file_warning = make_Sink(err_fd, true, "warning");
    g_file_info = make_Sink(log_fd, true, "info");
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
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    // A fatal error ends the run from deep inside, with the model still in
    // use: check for leaks now, while it is reachable from the stack and the
    // static tables, not after exit has torn the tables down.
    __lsan_do_leak_check();
#endif
    std::exit(-1);
}
