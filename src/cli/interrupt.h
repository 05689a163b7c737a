// Ctrl-C as a stop request, the same request the window's Stop button makes.
#pragma once

#include <atomic>

// From now on Ctrl-C (SIGINT or SIGTERM on POSIX, Ctrl+C or Ctrl+Break in a
// Windows console) sets `*stopRequested`. A second one ends the program at once,
// for a stop that a hung read or write would never let the copier see.
void CatchInterrupts(std::atomic<bool>* stopRequested);
