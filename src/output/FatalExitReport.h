#ifndef OLVEX_OUTPUT_FATALEXITREPORT_H
#define OLVEX_OUTPUT_FATALEXITREPORT_H

// The report set now for olvex_Fatal_Exit (null when none; see
// olvex_Set_Fatal_Exit_Report in LogSinks.h), for a report that adds its own
// lines and then hands on to the report it stands in for.
void olvex_Get_Fatal_Exit_Report(void (**report)(void* context), void** context);

#endif
