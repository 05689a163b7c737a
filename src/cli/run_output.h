// The run's output as the two ways a run can end see it: the main thread's,
// and a forced end's (a second Ctrl+C in a Windows console, on the handler's
// thread). Only the first of them to ask tidies it up.
#pragma once

#include "files.h"

// Once the output is open: from now on a forced end may tidy it.
void OfferRunOutput(const char* path, const OutputFile& video);

// The output offered; false while there is none.
bool OfferedRunOutput(const char** path, OutputFile* video);

// True for the first ending that asks: that one tidies up, the other does not.
bool TakeTidyUp();
