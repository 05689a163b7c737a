// Ctrl-C as a stop request, the same request the window's Stop button makes.
//
// The road of a stop, from the key to the exit code:
//
// On POSIX (SIGINT, SIGTERM, SIGHUP):
// 1. OnStopSignal (interrupt_posix.cpp) runs on the copier's thread, the only
//    one that takes signals (ticker_posix.cpp blocks them in the live line's
//    thread). It notes the first signal, sets the stop request and calls
//    StopWaits (block_io.h, block_io_posix.cpp).
// 2. The copier (block_copier.cpp) looks at the request before every read
//    and write. A read or write that waits on a pipe, FIFO or terminal waits
//    in poll() beside the stop's pipe, so it fails at once with EINTR; a
//    failure after the stop counts as the stop. An open that waits (a FIFO
//    with no writer yet) fails with EINTR too, since the handler does not
//    ask for restarts (extract_command.cpp: StoppedAtOpen).
// 3. RunExtraction (extract_command.cpp) ends the live line (progress_meter
//    .cpp), which draws nothing once the stop is requested; a drawing stuck
//    in its write is waited for STOP_PATIENCE_MS and then left behind.
// 4. The messages that follow (console_posix.cpp) each wait at most
//    STOP_PATIENCE_MS for a stalled reader, cut short by a timer, and once
//    one was cut the rest are skipped. Only the copier's thread writes them.
// 5. The exit code is the first signal's (StopExitCode); then, all tidied up
//    and said, the program ends by that very signal (EndByStopSignal), as dd
//    and cp do, so that a shell stops a loop around it.
//
// On Windows (Ctrl+C, Ctrl+Break in a console):
// 1. OnConsoleControl (interrupt_win32.cpp) runs on a thread that the system
//    starts for it. The first press sets the stop request and calls
//    StopWaits (block_io_win32.cpp), which sets an event.
// 2. The copier looks at the request before every read and write. A ReadFile
//    or WriteFile blocked on a pipe cannot be ended; but when a read finds a
//    pipe's end or a write to a pipe fails, it waits STOP_PATIENCE_MS for the
//    event, and a stop that comes counts the end as the stop (the program at
//    the other end was ended by the same Ctrl+C).
// 3. A second press ends the program at once with 130, for a copier that a
//    blocked pipe keeps from ever seeing the stop: its last words (the live
//    line left, the run's empty new output removed through run_output.h, one
//    line said) run on a thread of their own and are waited for
//    STOP_PATIENCE_MS. Only one of the two endings tidies up.
// 4. Otherwise RunExtraction ends as on POSIX; messages are not bounded,
//    since a second press covers a reader that stalls them.
#pragma once

#include <atomic>

#include "exit_codes.h"

// From now on the platform's stop signals set `*stopRequested`, and end the
// waits on other programs as above; any further signal only repeats the
// request (on Windows a second press ends the program at once), so that the
// stop is reported whatever comes after it.
void CatchInterrupts(std::atomic<bool>* stopRequested);

// The exit code of a run that was stopped: by the first stop signal.
ExitCode StopExitCode();

// The last thing main does. On POSIX, a run that ended with StopExitCode
// after a stop signal ends by that signal, its default action restored: a
// shell then sees the signal and stops a loop around the program, and shows
// 130, 143 or 129 all the same. Windows has no such signal; the exit code
// stands.
void EndByStopSignal(ExitCode code);
