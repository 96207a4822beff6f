/*
 * Keeps nested notes as a chain through the one global report slot: the newest note sits in the
 * slot and holds the report it replaced, so notes must end in reverse order of construction.
 */
#include "output/FatalExitNote.h"

#include "output/LogSinks.h"

FatalExitNote::FatalExitNote(Caller caller, AnyLine line, const void* context)
    : caller_(caller), line_(line), context_(context) {
    const OuterReport outer = current_Report();
    outer_report_ = outer.report;
    outer_context_ = outer.context;
    olvex_Set_Fatal_Exit_Report(&FatalExitNote::report, this);
}

FatalExitNote::FatalExitNote(LineMaker line, const void* context)
    : FatalExitNote(&call_Line<void>, reinterpret_cast<AnyLine>(line), context) {}

FatalExitNote::~FatalExitNote() { olvex_Set_Fatal_Exit_Report(outer_report_, outer_context_); }

void FatalExitNote::report(void* note) {
    const FatalExitNote* self = static_cast<const FatalExitNote*>(note);
    const std::string line = self->caller_(self->line_, self->context_);
    if (!line.empty()) rError("%s", line.c_str());
    // With note A set before note B, a fatal error gives B's line, then A's, then runs whatever
    // was set before A.
    if (self->outer_report_) self->outer_report_(self->outer_context_);
}
