#ifndef OLVEX_OUTPUT_FATALEXITNOTE_H
#define OLVEX_OUTPUT_FATALEXITNOTE_H

// A line that a fatal error adds below its own lines while a scope lasts: a
// caller that hands work to an object whose failure cannot name the caller's
// part (an element asking its material) says there what the failure means.
// The fatal-exit report set before the scope (olvex_Set_Fatal_Exit_Report)
// still runs after the line, and is set again when the scope ends.

#include <string>

class FatalExitNote {
public:
    // `line` is worked out only when a fatal error ends the run; an empty
    // line adds nothing.
    using LineMaker = std::string (*)(const void* context);
    FatalExitNote(LineMaker line, const void* context);
    ~FatalExitNote();
    FatalExitNote(const FatalExitNote&) = delete;
    FatalExitNote& operator=(const FatalExitNote&) = delete;

private:
    static void report(void* note);
    LineMaker line_;
    const void* context_;
    void (*outer_report_)(void*);
    void* outer_context_;
};

#endif
