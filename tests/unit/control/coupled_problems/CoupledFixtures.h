#ifndef OLVEX_TESTS_UNIT_COUPLED_COUPLEDFIXTURES_H
#define OLVEX_TESTS_UNIT_COUPLED_COUPLEDFIXTURES_H

// A communicator that records every message it is given and plays back
// scripted convergence tags and force arrays, and small helpers of the
// coupling tests.

#include "interface/Communicator.h"
#include "interface/Interface.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace coupled_test {

class ScriptedCommunicator : public Communicator {
public:
    struct Message {
        std::string kind;  // "info", "ints", "doubles", "receive"
        int tag;
        std::vector<int> ints;
        std::vector<double> doubles;
    };

    explicit ScriptedCommunicator(int process_number = 0) { own_Number = process_number; }

    std::vector<Message> sent;       // every send and receive, in order
    std::deque<int> tags;            // played back by receive_Tag (then -1)
    std::deque<std::vector<double>> forces;  // played back by receive_Doubles (then nothing)
    bool initialised = false, active = false, finished = false, finalised = false;

    void init(bool is_active) override {
        initialised = true;
        active = is_active;
    }
    void send_Info(const int* info, int tag) override { sent.push_back({"info", tag, {info[0], info[1]}, {}}); }
    void send_Ints(const int* data, const int& count, int tag) override {
        sent.push_back({"ints", tag, std::vector<int>(data, data + count), {}});
    }
    void send_Doubles(const double* data, const int& count, int tag) override {
        sent.push_back({"doubles", tag, {}, std::vector<double>(data, data + count)});
    }
    void receive_Doubles(double* data, const int& count, int tag) override {
        sent.push_back({"receive", tag, {count}, std::vector<double>(data, data + count)});
        if (forces.empty()) return;
        const std::vector<double> f = forces.front();
        forces.pop_front();
        for (int i = 0; i < count && i < static_cast<int>(f.size()); ++i) data[i] = f[static_cast<size_t>(i)];
    }
    int receive_Tag() override {
        if (tags.empty()) return -1;
        const int t = tags.front();
        tags.pop_front();
        return t;
    }
    void finish_Sending() override { finished = true; }
    void finalize() override { finalised = true; }

    std::vector<Message> of_Kind(const std::string& kind) const {
        std::vector<Message> out;
        for (const Message& m : sent)
            if (m.kind == kind) out.push_back(m);
        return out;
    }
};

// An interface with a scripted communicator that the test keeps a handle of.
struct ScriptedInterface {
    ScriptedCommunicator* comm;
    std::unique_ptr<Interface> interface;
    explicit ScriptedInterface(int process_number = 0, int id = 1) {
        comm = new ScriptedCommunicator(process_number);
        interface.reset(new Interface(id, std::unique_ptr<Communicator>(comm)));
    }
};

}  // namespace coupled_test

#endif
