#include "input/olvex/ModelInputCommon.h"

#include "output/LogSinks.h"

namespace model_input {

void report(const char* heading, const std::string& message) {
    rError("%s", heading);
    rError("%s", message.c_str());
    olvex_Fatal_Exit();
}

void report_All(const char* heading, const std::vector<std::string>& messages) {
    rError("%s", heading);
    for (const std::string& m : messages) rError("%s", m.c_str());
    rError("Exit!");
    olvex_Fatal_Exit();
}

}  // namespace model_input
