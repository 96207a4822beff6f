#ifndef OLVEX_OUTPUT_FATALEXITNOTE_H
#define OLVEX_OUTPUT_FATALEXITNOTE_H

// A line that a fatal error adds below its own lines while a scope lasts: a
// caller that hands work to an object whose failure cannot name the caller's
// part (an element asking its material) says there what the failure means.
// The fatal-exit report set before the scope (olvex_Set_Fatal_Exit_Report)
// still runs after the line, and is set again when the scope ends.
//
//     std::string mass_Line(const MassSum* sum);   // "" adds nothing
//     const FatalExitNote note(&mass_Line, &sum);

#include <string>

class FatalExitNote {
public:
    // `line` is worked out from `context` only when a fatal error ends the
    // run; an empty line adds nothing. The context must outlive the note.
    template <class Context>
    FatalExitNote(std::string (*line)(const Context*), const Context* context)
        : FatalExitNote(&call_Line<Context>, reinterpret_cast<AnyLine>(line), context) {}
    // The same with an untyped context, which `line` casts back itself.
    using LineMaker = std::string (*)(const void* context);
    FatalExitNote(LineMaker line, const void* context);
    ~FatalExitNote();
    FatalExitNote(const FatalExitNote&) = delete;
    FatalExitNote& operator=(const FatalExitNote&) = delete;

private:
    // The line maker, stored without its context's type, and the call that
    // gives the type back.
    using AnyLine = void (*)();
    using Caller = std::string (*)(AnyLine line, const void* context);
    template <class Context>
    static std::string call_Line(AnyLine line, const void* context) {
        return reinterpret_cast<std::string (*)(const Context*)>(line)(static_cast<const Context*>(context));
    }
    FatalExitNote(Caller caller, AnyLine line, const void* context);
    static void report(void* note);
    // The fatal-exit report set now (kept beside the log set-up).
    struct OuterReport {
        void (*report)(void*);
        void* context;
    };
    static OuterReport current_Report();

    Caller caller_;
    AnyLine line_;
    const void* context_;
    void (*outer_report_)(void*);
    void* outer_context_;
};

#endif
