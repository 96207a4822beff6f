#include "support/GidResults.h"

#include "support/OlvexRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace olvex_test {

namespace {

// The quoted texts and the bare words of a header line, in order.
std::vector<std::string> header_Words(const std::string& line) {
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
        } else if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            const size_t end = close == std::string::npos ? line.size() : close;
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
            words.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return words;
}

// The numbers of a row; false if a word is not a number.
bool numbers_Of(const std::string& line, std::vector<double>& out) {
    out.clear();
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        try {
            size_t used = 0;
            out.push_back(std::stod(word, &used));
            if (used != word.size()) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

bool starts_With(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

}  // namespace

std::array<double, 3> GidResult::node(int id) const {
    std::array<double, 3> out{0.0, 0.0, 0.0};
    const auto it = nodes.find(id);
    EXPECT_NE(it, nodes.end()) << "no row of node " << id << " in result \"" << name << "\"";
    if (it == nodes.end()) return out;
    for (size_t k = 0; k < 3 && k < it->second.size(); ++k) out[k] = it->second[k];
    return out;
}

const std::vector<double>& GidResult::values(int id) const {
    static const std::vector<double> none;
    const auto it = nodes.find(id);
    EXPECT_NE(it, nodes.end()) << "no row of node " << id << " in result \"" << name << "\"";
    return it == nodes.end() ? none : it->second;
}

const std::vector<double>& GidResult::gauss_point(int element, int point) const {
    static const std::vector<double> none;
    const auto it = elements.find(element);
    const bool found = it != elements.end() && point >= 0 && point < static_cast<int>(it->second.size());
    EXPECT_TRUE(found) << "no Gauss point " << point << " of element " << element << " in result \"" << name << "\"";
    return found ? it->second[point] : none;
}

GidResults GidResults::parse(const std::string& text) {
    GidResults out;
    GidResult* current = nullptr;
    bool in_values = false;
    size_t components = 0;  // values of a Gauss point row (set by the block's first row)
    int element = 0;
    std::istringstream in(text);
    std::vector<double> numbers;
    std::vector<std::vector<double>>* point_set = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (starts_With(line, "GaussPoints ")) {
            const std::vector<std::string> words = header_Words(line);
            const std::string set = words.size() > 1 ? words[1] : "";
            point_set = &out.point_sets_[set];
            out.point_set_headers_[set] = line;
            current = nullptr;
            continue;
        }
        if (point_set) {
            if (starts_With(line, "End GaussPoints"))
                point_set = nullptr;
            else if (numbers_Of(line, numbers) && !numbers.empty())
                point_set->push_back(numbers);
            continue;
        }
        if (starts_With(line, "Result ")) {
            const std::vector<std::string> words = header_Words(line);
            out.blocks_.emplace_back();
            current = &out.blocks_.back();
            current->header = line;
            if (words.size() > 1) current->name = words[1];
            if (words.size() > 2) current->analysis = words[2];
            if (words.size() > 3 && numbers_Of(words[3], numbers) && numbers.size() == 1) current->step = numbers[0];
            if (words.size() > 4) current->type = words[4];
            if (words.size() > 5) current->location = words[5];
            if (words.size() > 6) current->gauss_points = words[6];
            in_values = false;
            continue;
        }
        if (!current) continue;
        if (starts_With(line, "End Values")) {
            current = nullptr;
            in_values = false;
            continue;
        }
        if (starts_With(line, "Values")) {
            in_values = true;
            components = 0;
            continue;
        }
        if (!in_values || !numbers_Of(line, numbers) || numbers.empty()) continue;
        if (current->location == "OnGaussPoints") {
            if (components == 0) components = numbers.size() - 1;
            if (numbers.size() == components + 1) {
                element = static_cast<int>(numbers[0]);
                numbers.erase(numbers.begin());
            }
            current->elements[element].push_back(numbers);
            current->rows.push_back(numbers);
        } else {
            const int id = static_cast<int>(numbers[0]);
            numbers.erase(numbers.begin());
            current->nodes[id] = numbers;
            current->rows.push_back(numbers);
        }
    }
    return out;
}

std::vector<std::vector<double>> GidResults::natural_coordinates(const std::string& set) const {
    const auto it = point_sets_.find(set);
    return it == point_sets_.end() ? std::vector<std::vector<double>>{} : it->second;
}

std::string GidResults::point_set_header(const std::string& set) const {
    const auto it = point_set_headers_.find(set);
    return it == point_set_headers_.end() ? std::string() : it->second;
}

bool GidResults::has(const std::string& name) const {
    for (const GidResult& block : blocks_)
        if (block.name == name) return true;
    return false;
}

GidResults GidResults::read(const std::string& path) { return parse(read_file(path)); }

std::vector<const GidResult*> GidResults::named(const std::string& name) const& {
    std::vector<const GidResult*> out;
    for (const GidResult& block : blocks_)
        if (block.name == name) out.push_back(&block);
    return out;
}

std::map<int, GidResults::Coordinates> GidResults::written_designs() const {
    std::map<int, Coordinates> designs;
    for (const GidResult& block : blocks_) {
        if (block.analysis != "Opt_Design") continue;
        Coordinates& design = designs[static_cast<int>(block.step)];
        for (const auto& n : block.nodes) design[n.first] = block.node(n.first);
    }
    return designs;
}

const GidResult& GidResults::first(const std::string& name) const& {
    static const GidResult none;
    const std::vector<const GidResult*> found = named(name);
    EXPECT_FALSE(found.empty()) << "no result \"" << name << "\"";
    return found.empty() ? none : *found.front();
}

const GidResult& GidResults::last(const std::string& name) const& {
    static const GidResult none;
    const std::vector<const GidResult*> found = named(name);
    EXPECT_FALSE(found.empty()) << "no result \"" << name << "\"";
    return found.empty() ? none : *found.back();
}

}  // namespace olvex_test
