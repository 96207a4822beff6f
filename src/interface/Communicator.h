#ifndef OLVEX_INTERFACE_COMMUNICATOR_H
#define OLVEX_INTERFACE_COMMUNICATOR_H

// The message channel of coupled problems to their outside partner. This
// build has no partner: the channel stays within the process, every send does
// nothing, every receive leaves the caller's buffer as it was, the process
// number is -1 and a received convergence tag reads -1.
//
// Every message is a plain array of ints or doubles with an int tag. The
// operations are virtual so that another channel (or a test double that
// records and scripts the exchange) can stand in its place.
class Communicator {
public:
    Communicator() : own_Number(-1), second_Number(-1) {}
    virtual ~Communicator() {}

    // active: the interface has partitions to exchange.
    virtual void init(bool /*active*/) {}
    // (number of communications, 100 * process number).
    virtual void send_Info(const int* /*info*/, int /*tag*/) {}
    virtual void send_Ints(const int* /*data*/, const int& /*count*/, int /*tag*/) {}
    virtual void send_Doubles(const double* /*data*/, const int& /*count*/, int /*tag*/) {}
    // Fills data[0 .. count-1]; the in-process channel delivers nothing.
    virtual void receive_Doubles(double* /*data*/, const int& /*count*/, int /*tag*/) {}
    virtual int receive_Tag() { return -1; }
    virtual void finish_Sending() {}
    virtual void finalize() {}

    int get_Own_Number() const { return own_Number; }
    int get_Second_Number() const { return second_Number; }

    // The first message tags of an interface of process number p.
    static int geometry_Tag(int number) { return 100 * number; }
    static int force_Receive_Tag(int number) { return 10000 + 100 * number; }
    static int result_Send_Tag(int number) { return 20000 + 100 * number; }

    int own_Number;
    int second_Number;
};

#endif
