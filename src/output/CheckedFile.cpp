#include "output/CheckedFile.h"

#include "output/LogSinks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace checked_file {

namespace {

const mode_t kFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // less the umask

// An output file is not input: its failure ends the run without the reader's
// report of what it has not accepted so far, which would name blocks that were
// only being read; so the report is taken off before the error is written.

// Opens `path` for writing; a failure names the file `name` it stands for.
int open_Checked(const std::string& path, const std::string& name, int flags, const char* operation) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, kFileMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        olvex_Set_Fatal_Exit_Report(nullptr, nullptr);
        OLVEX_FAIL(operation, "%s", file_Failure(name, "opened for writing", error).c_str());
    }
    return fd;
}

void write_And_Close(int fd, const std::string& name, const std::string& text, const char* operation) {
    if (int error = write_All(fd, text)) {
        ::close(fd);
        olvex_Set_Fatal_Exit_Report(nullptr, nullptr);
        OLVEX_FAIL(operation, "%s", file_Failure(name, "written", error).c_str());
    }
    if (const int error = close_Fd(fd)) {
        olvex_Set_Fatal_Exit_Report(nullptr, nullptr);
        OLVEX_FAIL(operation, "%s", file_Failure(name, "closed", error).c_str());
    }
}

}  // namespace

std::string temporary_Name(const std::string& name) { return name + ".tmp"; }

int write_All(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

int close_Fd(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

std::string file_Failure(const std::string& name, const char* step, int error) {
    return olvex_log::format("File '%s' could not be %s: %s.", name.c_str(), step, std::strerror(error));
}

void empty_File(const std::string& name, const char* operation) {
    write_And_Close(open_Checked(name, name, O_TRUNC, operation), name, std::string(), operation);
}

void append_Text(const std::string& name, const std::string& text, const char* operation) {
    write_And_Close(open_Checked(name, name, O_APPEND, operation), name, text, operation);
}

void write_Text(const std::string& name, const std::string& text, const char* operation) {
    write_And_Close(open_Checked(name, name, O_TRUNC, operation), name, text, operation);
}

void replace_Whole(const std::string& name, const std::string& text, const char* operation) {
    // The file to replace: the target of a link, so that the link stays.
    std::string target = name;
    struct stat info;
    if (::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved)) target = resolved;
    }
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // A device or a pipe cannot be replaced: it takes the text in place.
        write_Text(name, text, operation);
        return;
    }
    const std::string temporary = temporary_Name(target);
    ::unlink(temporary.c_str());
    const int fd = open_Checked(temporary, name, O_EXCL, operation);
    int error = write_All(fd, text);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (const int closing = close_Fd(fd)) error = error == 0 ? closing : error;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        olvex_Set_Fatal_Exit_Report(nullptr, nullptr);
        OLVEX_FAIL(operation, "%s", file_Failure(name, "renamed into place", error).c_str());
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        olvex_Set_Fatal_Exit_Report(nullptr, nullptr);
        OLVEX_FAIL(operation, "%s", file_Failure(name, "written", error).c_str());
    }
}

}  // namespace checked_file
