// One extraction from the command line: the files opened, the copier run, the outcome told.
#pragma once

#include "exit_codes.h"
#include "options.h"

ExitCode RunExtraction(const Options& options);
