// The olvex binary a test program runs: each build of the program (plain or
// sanitized) compiles this file with its own OLVEX_BINARY and
// OLVEX_SANITIZED_PROGRAM, while the rest of the test code compiles once.
#include "support/OlvexRun.h"

namespace olvex_test {

const std::string& olvex_Binary() {
    static const std::string binary = OLVEX_BINARY;
    return binary;
}

const bool kSanitizedProgram = OLVEX_SANITIZED_PROGRAM;

}  // namespace olvex_test
