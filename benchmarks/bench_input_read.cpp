// Reads a generated model of N nodes and N four-node elements (the node and
// element blocks only) and reports the reading speed of each step.
//
//   bench_input_read [N] [scratch folder]      (N = 1000000 by default)
//
// The element records go to a handler that only counts them, so the element
// grammar is timed without building elements.

#include "Timing.h"
#include "control/GlobalObjectManager.h"
#include "input/olvex/InputOlvex.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long element_records = 0;
void count_Record(const InputOlvex::ElementRecord&) { ++element_records; }

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/olvex_bench_model.dat";

    // A grid of nodes, one element per node (the last ones wrap around).
    {
        std::ofstream out(path, std::ios::binary);
        const long width = 1000;
        std::string text;
        text.reserve(1 << 20);
        out << "! generated model\nND-COOR\n";
        char line[160];
        for (long i = 1; i <= n; ++i) {
            std::snprintf(line, sizeof line, "  NODE %ld  X %.6f  Y %.6f  Z %.6f\n", i, 0.1 * ((i - 1) % width),
                          0.1 * ((i - 1) / width), 0.0);
            text += line;
            if (text.size() > (1u << 20)) {
                out << text;
                text.clear();
            }
        }
        text += "\nEL-TOP 1\n";
        for (long e = 1; e <= n; ++e) {
            long a = e, b = e % n + 1, c = (e + width - 1) % n + 1, d = (e + width) % n + 1;
            std::snprintf(line, sizeof line, "  NEL %ld 1 1 %ld %ld %ld %ld\n", e, a, b, c, d);
            text += line;
            if (text.size() > (1u << 20)) {
                out << text;
                text.clear();
            }
        }
        out << text;
    }
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const double mb = static_cast<double>(probe.tellg()) / 1.0e6;

    GlobalObjectManager* registry = new GlobalObjectManager();
    double t0 = get_clock_seconds();
    InputOlvex* reader = new InputOlvex(registry, path);  // load, strip comments, pre-scan
    const double t_load = get_elapsed_seconds(t0);

    t0 = get_clock_seconds();
    reader->read_Nodes(false);
    const double t_nodes = get_elapsed_seconds(t0);

    InputOlvex::element_Record_Handler = &count_Record;
    t0 = get_clock_seconds();
    reader->read_Elements(false);
    const double t_elements = get_elapsed_seconds(t0);

    t0 = get_clock_seconds();
    reader->check_For_Complete_Parse();
    const double t_check = get_elapsed_seconds(t0);

    const double total = t_load + t_nodes + t_elements + t_check;
    std::printf("model: %ld nodes, %ld element records, %.1f MB\n", static_cast<long>(registry->nodes().size()),
                element_records, mb);
    std::printf("load + pre-scan      %8.3f s\n", t_load);
    std::printf("node records         %8.3f s (nodes built and registered)\n", t_nodes);
    std::printf("element records      %8.3f s (grammar only)\n", t_elements);
    std::printf("completeness check   %8.3f s\n", t_check);
    std::printf("total                %8.3f s  = %.1f MB/s\n", total, mb / total);
    std::remove(path.c_str());
    return 0;
}
