// Checked writing of output files: a write that fails half way, or a run
// killed while writing, leaves the previous complete file; a link keeps
// pointing at the replaced file; a device is written in place.

#include "unit/output/WriterTestSupport.h"

#include "control/analysis/dynamic/Restarter.h"
#include "math/global_mat_vec/GlobalVectorC.h"
#include "output/CheckedFile.h"
#include "output/RestartFile.h"
#include "support/LogCapture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CheckedFiles = writers_test::ScratchDir;

// Files may grow to `bytes` only; with `killed` the process is ended by the
// signal of the first write past the limit, otherwise that write fails.
void limit_File_Size(rlim_t bytes, bool killed) {
    std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

const std::string kOld = "the previous complete restart file\n";
const std::string kNew = std::string(5000, 'x') + "\n";

TEST_F(CheckedFiles, AWriteThatFailsHalfWayLeavesThePreviousFile) {
    write("restart.dat", kOld);
    OLVEX_EXPECT_FATAL(
        {
            limit_File_Size(1000, false);
            checked_file::replace_Whole(path("restart.dat"), kNew, "RestartFile::close");
        },
        "Error in RestartFile::close:\n.*File '" + path("restart.dat") +
            "' could not be written: File too large.\n.*Exit!");
    EXPECT_EQ(read("restart.dat"), kOld);
    EXPECT_FALSE(exists("restart.dat.tmp"));  // removed on the failure
    // Killed in the middle of the write: the old file is still complete.
    write("Fofi_restart_file_1.dat", kOld);
    EXPECT_EXIT(
        {
            limit_File_Size(1000, true);
            RestartFile file;
            file.open_New(1, path("Fofi"));
            file.append(kNew);
            file.close();
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(read("Fofi_restart_file_1.dat"), kOld);
    // Without a limit the new text replaces the file whole.
    checked_file::replace_Whole(path("restart.dat"), kNew, "RestartFile::close");
    EXPECT_EQ(read("restart.dat"), kNew);
    EXPECT_FALSE(exists("restart.dat.tmp"));
}

// The dynamic restart vectors: a write of the next instance that is killed
// half way leaves the file with its complete earlier instances.
TEST_F(CheckedFiles, ARestartVectorFileKeepsItsCompleteInstances) {
    GlobalVectorC u(300);
    for (int i = 0; i < 300; ++i) u.set_Value_At(i, 1.0 / (i + 3));
    Restarter restarter(path("rs"), 5);
    restarter.writeVectorsToFile(0.1, {"u"}, {&u});
    const std::string one_instance = read("rs.restart_1");
    ASSERT_GT(one_instance.size(), 4000u);
    EXPECT_EQ(read("rs.restart_2"), "");
    EXPECT_EXIT(
        {
            limit_File_Size(one_instance.size() + 100, true);
            restarter.writeVectorsToFile(0.2, {"u"}, {&u});
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(read("rs.restart_1"), one_instance);
    GlobalVectorC back(300);
    EXPECT_EQ(Restarter(path("rs"), 5).readVectorFromFile(0.1, "u", &back), 0);
    EXPECT_NEAR(back.get_Value_At(299), u.get_Value_At(299), 1e-14);  // 12 significant digits
}

TEST_F(CheckedFiles, ALinkKeepsPointingAtTheReplacedFileAndADeviceIsWrittenInPlace) {
    write("target.dat", kOld);
    ASSERT_EQ(symlink(path("target.dat").c_str(), path("link.dat").c_str()), 0);
    checked_file::replace_Whole(path("link.dat"), "new\n", "RestartFile::close");
    char buffer[4096];
    const ssize_t n = readlink(path("link.dat").c_str(), buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), path("target.dat"));
    EXPECT_EQ(read("target.dat"), "new\n");
    ASSERT_EQ(symlink("/dev/full", path("full.dat").c_str()), 0);
    OLVEX_EXPECT_FATAL(checked_file::replace_Whole(path("full.dat"), "text", "Restarter::writeVectorsToFile"),
                       "Error in Restarter::writeVectorsToFile:\n.*File '" + path("full.dat") +
                           "' could not be written: No space left on device.\n.*Exit!");
    // Appending: a full disk, and a folder where the file should be.
    OLVEX_EXPECT_FATAL(checked_file::append_Text(path("full.dat"), "text", "OutputGid::write_Output_Files"),
                       "File '" + path("full.dat") + "' could not be written: No space left on device.");
    ASSERT_EQ(mkdir(path("A_mtx.dat").c_str(), 0755), 0);
    OLVEX_EXPECT_FATAL(checked_file::empty_File(path("A_mtx.dat"), "TextFileBuffer::create_File"),
                       "File '" + path("A_mtx.dat") + "' could not be opened for writing: Is a directory.");
}

}  // namespace
