#ifndef OLVEX_INTERFACE_COMMUNICATOR_H
#define OLVEX_INTERFACE_COMMUNICATOR_H

#include <utility>

// The message channel of coupled problems to their outside partner. This
// build has no partner: the channel stays within the process, every send does
// nothing, every receive leaves the caller's buffer as it was, and a received
// convergence tag reads -1.
//
// The coupling interface copies the two numbers when it initialises the
// communication and forms its message tags from the first one:
// 10000 + 100 * number for receiving forces, 20000 + 100 * number for sending
// displacements and results (9900 and 19900 here).
class Communicator {
public:
    // (number of communications or count, message tag)
    using TagRecord = std::pair<int, int>;

    Communicator() : own_Number(-1), second_Number(-1) {}

    void init(bool) {}
    void finish_Sending() {}
    void finalize() {}
    void send_Info(const TagRecord&, int) {}
    void send_Ints(const int*, const TagRecord&, int) {}
    void send_Doubles(const double*, const TagRecord&, int) {}
    void receive_Doubles(double*, const TagRecord&, int) {}
    int receive_Tag() { return -1; }

    int get_Own_Number() const { return own_Number; }
    int get_Second_Number() const { return second_Number; }

    // The tags the coupling interface forms from the own number.
    static int force_Receive_Tag(int number) { return 10000 + 100 * number; }
    static int result_Send_Tag(int number) { return 20000 + 100 * number; }

    int own_Number;
    int second_Number;
};

#endif
