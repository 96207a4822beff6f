#include "RunLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace run_lock {

namespace {

// The lock files this process holds, removed at exit while still locked, so
// that no other run can lock a file that is about to go.
std::vector<std::string>& held_Files() {
    static std::vector<std::string>* files = new std::vector<std::string>();
    return *files;
}

void remove_Held_Files() {
    for (const std::string& file : held_Files()) ::unlink(file.c_str());
}

}  // namespace

std::string lock_File(const std::string& folder) { return folder.empty() ? "out.lock" : folder + "/out.lock"; }

std::string folder_Of_Prefix(const std::string& prefix) {
    const size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : prefix.substr(0, slash);
}

bool take(const std::string& folder, std::string& reason) {
    const std::string file = lock_File(folder);
    for (;;) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        if (fd < 0) {
            if (errno == EACCES || errno == EROFS || errno == ENOENT) return true;
            reason = "the lock file '" + file + "' could not be opened: " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                reason = "another run of Olvex is working in it (it holds the lock file '" + file + "')";
            } else {
                reason = "the lock file '" + file + "' could not be locked: " + std::strerror(error);
            }
            return false;
        }
        // A run that ended in between may have removed the file it held:
        // the lock counts only while the name still leads to the locked file.
        struct stat locked, named;
        if (::fstat(fd, &locked) == 0 && ::stat(file.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            if (held_Files().empty()) {
                std::atexit(remove_Held_Files);
                // A log file that cannot be written ends the run by quick_exit.
                std::at_quick_exit(remove_Held_Files);
            }
            held_Files().push_back(file);
            return true;  // the descriptor stays open until the process ends
        }
        ::close(fd);
    }
}

}  // namespace run_lock
