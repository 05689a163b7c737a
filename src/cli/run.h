// One extraction from the command line: the two files opened as IMAGE and
// VIDEO name them, the copier run on them with the stop as its request, and
// the tidy-up before the outcome is told.
#pragma once

#include "options.h"

ExitCode Extract(const Options& options);
