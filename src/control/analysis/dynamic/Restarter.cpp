#include "control/analysis/dynamic/Restarter.h"

#include "math/global_mat_vec/GlobalVectorBasis.h"
#include "output/LogSinks.h"

#include <cmath>
#include <fstream>
#include <sstream>

Restarter::Restarter(std::string file_prefix, int instances)
    : prefix(std::move(file_prefix)), current_file(1), instances_per_file(instances), written_count(0) {}

std::string Restarter::file_Name(int which) const { return prefix + ".restart_" + std::to_string(which); }

namespace {

// Opens (truncating or appending) a file; a file that cannot be written is
// named in a warning.
bool open_For_Writing(std::ofstream& out, const std::string& name, std::ios::openmode mode) {
    out.open(name, std::ios::out | mode);
    if (out) return true;
    rWarning("Restarter: restart file %s cannot be written; no restart vectors are kept in it.", name.c_str());
    return false;
}

}  // namespace

void write_Vector_Block(std::ostream& out, double time, const std::string& name, GlobalVectorBasis& vector) {
    out << "Globalvector\n";
    out << '"' << name << "\"\n";
    out << time << "\n";
    out << vector.get_Size() << "\n";
    for (int i = 0; i < vector.get_Size(); ++i) out << vector.get_Value_At(i) << "\n";
    out << "Endglobalvector\n";
    out << "\n";
    out.flush();
}

void Restarter::writeVectorsToFile(double time, const std::vector<std::string>& names,
                                   const std::vector<GlobalVectorBasis*>& vectors) {
    if (names.size() != vectors.size()) {
        rError("Error in 'Restarter::writeVectorsToFile'");
        rError("Size of vectors and names do not match");
        olvex_Fatal_Exit();
    }
    if (written_count == 0) {
        for (int which : {1, 2}) {
            std::ofstream empty;
            open_For_Writing(empty, file_Name(which), std::ios::trunc);
        }
    }
    ++written_count;
    std::ofstream out;
    bool open = false;
    if (written_count > instances_per_file) {
        current_file = current_file == 1 ? 2 : 1;
        written_count = 1;
        open = open_For_Writing(out, file_Name(current_file), std::ios::trunc);
    } else {
        open = open_For_Writing(out, file_Name(current_file), std::ios::app);
    }
    if (!open) return;
    out.setf(std::ios::fmtflags(0), std::ios::floatfield);
    out.precision(12);
    for (size_t k = 0; k < names.size(); ++k) write_Vector_Block(out, time, names[k], *vectors[k]);
}

namespace {

// Searches one open file from its start for the block; true when found and
// read into the vector. Unreadable numbers end the search of this file.
bool find_Block(std::istream& in, double time, const std::string& name, GlobalVectorBasis* vector) {
    const std::string quoted = "\"" + name + "\"";
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("Globalvector") == std::string::npos) continue;
        if (!std::getline(in, line)) return false;
        const bool name_matches = line.find(quoted) != std::string::npos;
        double block_time = 0.0;
        long count = 0;
        if (!(in >> block_time >> count)) return false;
        in.ignore(1, '\n');
        if (!name_matches || !(std::fabs(block_time - time) < 1e-6) || count != vector->get_Size()) continue;
        std::vector<double> values(static_cast<size_t>(count));
        for (double& v : values)
            if (!(in >> v)) return false;
        for (long i = 0; i < count; ++i) vector->set_Value_At(static_cast<int>(i), values[static_cast<size_t>(i)]);
        return true;
    }
    return false;
}

}  // namespace

int Restarter::readVectorFromFile(double time, const std::string& name, GlobalVectorBasis* vector) {
    std::ifstream first(file_Name(1)), second(file_Name(2));
    if (!first && !second) {
        rError("Error in 'Restarter::readVectorFromFile'");
        rError("Restart files with names ... and ...  doe not exist");
        rError("(looked for %s and %s)", file_Name(1).c_str(), file_Name(2).c_str());
        olvex_Fatal_Exit();
    }
    // A file that cannot be opened holds no block.
    if ((first && find_Block(first, time, name, vector)) || (second && find_Block(second, time, name, vector)))
        return 0;
    rError("Error in 'Restarter::readVectorFromFile'");
    rError("Request for vector with name  - does not exist in specified restart file");
    rError("(vector \"%s\" at time %g of size %d, in %s and %s)", name.c_str(), time, vector->get_Size(),
           file_Name(1).c_str(), file_Name(2).c_str());
    olvex_Fatal_Exit();
}
