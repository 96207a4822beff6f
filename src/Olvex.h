#ifndef OLVEX_OLVEX_H
#define OLVEX_OLVEX_H

#include <string>
#include <vector>

class GlobalObjectManager;
class ProblemBasis;

// Hours, minutes and seconds of a duration, split as the closing line shows it.
struct TimeSplit {
    int hours;
    int minutes;
    double seconds;
};
TimeSplit split_Time(double total_seconds);

// Solves the problems in list order, each under its heading " ... starting
// Solution of problem n:" (n counting from 1). After each problem the
// BC-DIRICHLET blocks of the registry (when given) are detached, so that the
// next solves with the supports of its own load cases only.
void solve_Masterjobs(const std::vector<ProblemBasis*>& masterjobs, GlobalObjectManager* registry = nullptr);

// Names what the run is doing ("reading the input", "solving problem 2"),
// for report_Escaped_Exception.
void set_Run_Activity(const std::string& activity);
// The last line of defence, called inside a catch block at the top of the
// program: logs the exception being handled under an error heading ("out of
// memory while ..." for a failed request for memory) and ends the run with
// -1, never with an abort.
void report_Escaped_Exception();

// The main object: command line, log files, banner, timing and the run loop
// over the registered problems.
class Olvex {
public:
    Olvex(int argc, char** argv);
    ~Olvex();
    Olvex(const Olvex&) = delete;
    Olvex& operator=(const Olvex&) = delete;

    void Run();
    void Run_Shell_Mode();

private:
    int argument_count;
    char** argument_vector;
    std::string program_name;
    std::string input_file_name;
    std::string path_prefix;
    std::string output_stem;
    double start_time;
    GlobalObjectManager* registry;
};

#endif
