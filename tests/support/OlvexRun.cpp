#include "support/OlvexRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace olvex_test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string strip_record_prefix(const std::string& line) {
    static const std::regex prefix(R"(^\d\d:\d\d:\d\d (\([^)]*:\d+\) )?)");
    return std::regex_replace(line, prefix, "", std::regex_constants::format_first_only);
}

static std::vector<std::string> messages_of(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : split_lines(text)) out.push_back(strip_record_prefix(l));
    return out;
}

bool RunResult::has_file(const std::string& name) const { return access((dir + "/" + name).c_str(), F_OK) == 0; }
std::string RunResult::file(const std::string& name) const { return read_file(dir + "/" + name); }
std::vector<std::string> RunResult::log_messages() const { return messages_of(out_log); }
std::vector<std::string> RunResult::err_messages() const { return messages_of(out_err); }

std::string test_data(const std::string& relative) { return std::string(OLVEX_TEST_DATA) + "/" + relative; }

static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

RunResult run_olvex(const std::vector<std::string>& args, const std::map<std::string, std::string>& files) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/olvex_run_XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a scratch folder");
    RunResult r;
    r.dir = buf.data();
    if (!std::getenv("OLVEX_KEEP_RUNS"))
        r.cleanup = std::shared_ptr<void>(nullptr, [dir = r.dir](void*) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    for (const auto& f : files) {
        std::ofstream out(r.dir + "/" + f.first, std::ios::binary);
        out << f.second;
    }
    std::string cmd = "cd " + quote(r.dir) + " && " + quote(OLVEX_BINARY);
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " </dev/null >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out_log = read_file(r.dir + "/out.log");
    r.out_err = read_file(r.dir + "/out.err");
    r.std_err = read_file(r.dir + "/stderr.txt");
    r.std_out = read_file(r.dir + "/stdout.txt");
    return r;
}

RunResult run_olvex_on(const std::string& input, const std::string& name) {
    return run_olvex({name}, {{name, input}});
}

}  // namespace olvex_test
