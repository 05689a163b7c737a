// The stop: Ctrl-C, Ctrl+Break and the stop signals as the copier's stop
// request, and the road of a stop from the key to the exit code.
//
// On POSIX (SIGINT, SIGTERM, SIGHUP), in stop_posix.cpp:
// 1. OnStopSignal runs on the copier's thread, the only one that takes
//    signals (StartProgress's thread blocks them all). It notes the first
//    signal, sets `stopRequested` and starts the stop's timer.
// 2. The copier (block_copier.cpp, image_reader.cpp) looks at the request
//    before every read and write. A read or write that waits on a pipe, a
//    FIFO or a terminal is cut short by the signal, which asks for no
//    restart, or, where the signal came just before the call began, by the
//    timer's SIGALRM a moment later: the call fails with EINTR
//    (block_io_posix.cpp), and a failure once the stop is requested counts
//    as the stop. An open that waits (a FIFO with no writer yet) is cut
//    short the same way (OpenTheImage and OpenTheOutput, run.cpp).
// 3. Extract (run.cpp) ends the live line (EndLiveLine, progress.cpp),
//    which draws nothing once the stop is requested; a drawing stuck in its
//    write is waited for STOP_PATIENCE_MS and then left behind.
// 4. The messages that follow are written by the copier's thread alone
//    (PutText, console_posix.cpp). The timer goes on every
//    STOP_PATIENCE_MS, so a message that waits on a reader who has stopped
//    reading is cut short; once one was cut, the rest are not tried.
// 5. The exit code is the first signal's (StopExitCode); then, all tidied
//    up and said, main ends the program by that very signal
//    (EndByStopSignal), as dd and cp do, so that a shell stops a loop
//    around it.
//
// On Windows (Ctrl+C, Ctrl+Break in a console), in stop_win32.cpp:
// 1. OnConsoleControl runs on a thread that the system starts for it. The
//    first press sets `stopRequested` and an event.
// 2. The copier looks at the request before every read and write. A ReadFile
//    or WriteFile blocked on a pipe cannot be ended; but where the reads of a
//    pipe end, or a read or write of one fails, the copier asks
//    AwaitStopAfter, which waits STOP_PATIENCE_MS for the event: a stop that
//    comes is the cause (the program at the other end was ended by the same
//    Ctrl+C), and counts as the stop.
// 3. A second press ends the program at once with 130, for a copier that a
//    blocked pipe keeps from ever seeing the stop: its last words (those
//    given to AtForcedEnd: the live line left, the run's empty new output
//    removed, one line said) run on a thread of their own and are waited for
//    STOP_PATIENCE_MS. TakeTidyUp lets only one of the two endings tidy up.
// 4. Otherwise Extract ends as on POSIX; messages are not bounded, since a
//    second press covers a reader that stalls them.
//
// The window (extraction_job.cpp) takes the copier's side of this road: its
// Stop sets the job's own request, cancels a call of the worker's that is
// stuck where the system can, and waits STOP_PATIENCE_MS for the worker to
// end before it goes back to the message loop.
#pragma once

#include <atomic>

#include "block_io.h"
#include "options.h"

// The request that the copier looks at, set by the first stop.
extern std::atomic<bool> stopRequested;

// From now on the platform's stop signals set `stopRequested` and end the
// waits on other programs as above; any further signal only repeats the
// request (on Windows a second press ends the program at once), so that the
// stop is reported whatever comes after it.
void CatchStops();

// The copier's question where the reads of `file` came to an end, or a read
// or write of it failed, while no stop was seen (ImageRules::stopCameWith):
// whether a stop came with that after all. On Windows a pipe's end waits a
// moment for a Ctrl+C that may still be on its way.
bool AwaitStopAfter(BlockFile file);

// What a forced end says and tidies (on Windows, a second Ctrl+C or
// Ctrl+Break, whose name `lastWords` is given) before the program ends at
// once; POSIX has none.
void AtForcedEnd(void (*lastWords)(const char* keyName));

// True for the first of the run's two endings that asks, its own or a
// forced one: that one tidies up, the other does not.
bool TakeTidyUp();

// The exit code of a run that was stopped: by the first stop signal.
ExitCode StopExitCode();

// The last thing main does. On POSIX, a run that ended with StopExitCode
// after a stop signal ends by that signal, its default action restored: a
// shell then sees the signal and stops a loop around the program, and shows
// 130, 143 or 129 all the same. Windows has no such signal; the exit code
// stands.
void EndByStopSignal(ExitCode code);
