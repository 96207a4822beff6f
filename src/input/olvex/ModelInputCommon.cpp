#include "input/olvex/ModelInputCommon.h"

#include "output/LogSinks.h"

namespace model_input {

void report(const char* heading, const std::string& message) {
    rError("%s", heading);
    rError("%s", message.c_str());
    olvex_Fatal_Exit();
}

}  // namespace model_input
