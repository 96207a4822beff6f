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
// Solution of problem n:" (n counting from 1).
void solve_Masterjobs(const std::vector<ProblemBasis*>& masterjobs);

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
