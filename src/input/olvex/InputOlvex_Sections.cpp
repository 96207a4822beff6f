// The section operations whose grammars are not part of the reader yet.
// Each does nothing; a section's own translation unit
// (InputOlvex_<Section>.cpp) takes its operation out of this file.

#include "input/olvex/InputOlvex.h"

