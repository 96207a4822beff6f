#include "support/InputText.h"

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace olvex_test {

std::string replaced_once(const std::string& text, const std::string& from, const std::string& to) {
    const std::string::size_type at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

int line_Of(const std::string& text, const std::string& needle, int n) {
    std::string::size_type at = std::string::npos;
    for (int k = 0; k < n; ++k) {
        at = text.find(needle, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) break;
    }
    EXPECT_NE(at, std::string::npos) << needle << " #" << n;
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string example_text(const std::string& name) { return read_file(std::string(OLVEX_EXAMPLES) + "/" + name); }

std::string model_text(const std::string& name) { return read_file(test_data("data/models/" + name)); }

}  // namespace olvex_test
