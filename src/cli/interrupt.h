// Ctrl-C as a stop request, the same request the window's Stop button makes.
#pragma once

#include <atomic>

#include "exit_codes.h"

// From now on Ctrl-C (SIGINT, SIGTERM or SIGHUP on POSIX, Ctrl+C or
// Ctrl+Break in a Windows console) sets `*stopRequested`. On POSIX it also
// ends a read or write that waits on a pipe or a terminal, and any further
// signal only repeats the request, so that the stop is reported whatever comes
// after it. In a Windows console a second press ends the program at once with
// exit code 130, for a stop that a read or write blocked on a pipe would never
// let the copier see: `onForcedEnd` runs first, on the handler's thread, to
// tidy up what it can. There too a pipe's end or break that comes with the
// first press is taken for the stop.
void CatchInterrupts(std::atomic<bool>* stopRequested, void (*onForcedEnd)());

// The exit code of a run that was stopped: by the first stop signal.
ExitCode StopExitCode();
