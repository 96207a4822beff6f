#include "input/nastran/InputNastran.h"

#include "output/LogSinks.h"

#include <filesystem>
#include <iterator>

InputNastran::InputNastran(GlobalObjectManager* registry, std::string name)
    : InputBasis(registry), file_name(std::move(name)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(file_name, ec))
        input_file.open(file_name.c_str(), std::ios::in | std::ios::binary);
    if (!input_file.is_open()) {
        rError("ERROR: in InputNastran::InputNastran: the input file %s", file_name.c_str());
        rError("could not be opened!");
        olvex_Fatal_Exit();
    }
    set_Buffer(std::string((std::istreambuf_iterator<char>(input_file)), std::istreambuf_iterator<char>()));
}

InputNastran::~InputNastran() { input_file.close(); }

bool InputNastran::check_For_More_Input_Files(std::vector<std::string>&) {
    rError("Error in InputNastran::check_For_More_Input_Files:");
    rError("Function is not defined yet");
    olvex_Fatal_Exit();
}
