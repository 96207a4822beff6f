#ifndef OLVEX_TESTS_SUPPORT_SCRATCHDIR_H
#define OLVEX_TESTS_SUPPORT_SCRATCHDIR_H

// Scratch folders of the tests: made under the system's temporary folder,
// removed when the test that used them passed, kept (and their path printed)
// when it failed, so what the failing run left can be looked at. With the
// environment variable OLVEX_KEEP_RUNS set, every folder is kept.

#include <string>

namespace olvex_test {

// Makes a new, empty folder "<temp folder>/<prefix>XXXXXX" and returns its path.
std::string make_Scratch_Dir(const std::string& prefix);

// Removes the folder, unless the running test (or, outside a test, the
// running test suite or program) has failed: then it prints the path and
// keeps it.
void release_Scratch_Dir(const std::string& dir);

// A scratch folder that lives as long as the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "olvex_scratch_") : path_(make_Scratch_Dir(prefix)) {}
    ~ScratchDir() { release_Scratch_Dir(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace olvex_test

#endif
