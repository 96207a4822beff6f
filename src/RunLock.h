#ifndef OLVEX_RUNLOCK_H
#define OLVEX_RUNLOCK_H

#include <string>

// One run per folder. A run holds an exclusive lock on the file "out.lock"
// in each folder it writes to, from before its first write until it ends.
// The lock belongs to an open descriptor, so the system releases it when the
// process dies in any way; a lock file left by a dead run is taken over. At
// an orderly end (also a fatal error, and the quick_exit of a log file that
// cannot be written) the run removes its lock files.
namespace run_lock {

// The lock file of a folder ("" is the working folder).
std::string lock_File(const std::string& folder);

// Takes the lock of the folder. False when another run holds it, or the lock
// file cannot be opened for a reason other than a folder closed to writing
// (where the run writes nothing); `reason` then says why.
bool take(const std::string& folder, std::string& reason);

// The folder of a path prefix: the part up to its last "/" ("" without one).
std::string folder_Of_Prefix(const std::string& prefix);

}  // namespace run_lock

#endif
