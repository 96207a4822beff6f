/*
 * Fills the reader's buffer from the file at construction; asking it for included files is a fatal
 * error.
 */
#include "input/nastran/InputNastran.h"

#include "output/LogSinks.h"

InputNastran::InputNastran(GlobalObjectManager* registry, std::string name)
    : InputBasis(registry), file_name(std::move(name)) {
    // Uses the member, since name has been moved from.
    set_Buffer(open_And_Read(input_file, file_name, "InputNastran::InputNastran"));
}

InputNastran::~InputNastran() { input_file.close(); }

bool InputNastran::check_For_More_Input_Files(std::vector<std::string>&) {
    OLVEX_FAIL_LINES("Error in InputNastran::check_For_More_Input_Files:", "Function is not defined yet");
}
