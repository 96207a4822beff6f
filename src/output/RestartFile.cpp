#include "output/RestartFile.h"

#include "output/CheckedFile.h"

RestartFile::RestartFile() : open(false) {}

void RestartFile::open_New(int number, std::string prefix) {
    if (open) close();
    file_name = prefix + "_restart_file_" + std::to_string(number) + ".dat";
    text.clear();
    open = true;
}

void RestartFile::append(std::string more) {
    if (open) text += more;
}

void RestartFile::close() {
    if (!open) return;
    open = false;
    checked_file::replace_Whole(file_name, text, "RestartFile::close");
    text.clear();
}
