#include "output/RestartFile.h"

#include "output/LogSinks.h"

#include <fstream>

RestartFile::RestartFile() {}

void RestartFile::open_New(int number, std::string prefix) {
    file_name = prefix + "_restart_file_" + std::to_string(number) + ".dat";
    std::ofstream file(file_name, std::ios::out | std::ios::trunc);
    if (!file) {
        rWarning("Warning in RestartFile::open_New:");
        rWarning("Restart file %s could not be created; restart data is not written.", file_name.c_str());
    }
}

void RestartFile::append(std::string text) {
    if (file_name.empty()) return;
    std::ofstream file(file_name, std::ios::out | std::ios::app);
    if (!file) {
        rWarning("Warning in RestartFile::append:");
        rWarning("Restart file %s could not be opened; restart data is lost.", file_name.c_str());
        return;
    }
    file << text;
}
