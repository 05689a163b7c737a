// A stop that comes with a pipe's end. A console's Ctrl+C reaches the program
// on a thread that the system starts for it some moments later; a program at
// the pipe's other end ended by the same Ctrl+C may have closed it by then.
#pragma once

#include <windows.h>

// From now on, when a read on a pipe finds the pipe's end or a write on a
// pipe fails, ReadBlock and WriteBlock first wait a moment for `stopEvent`.
// If it comes, the read fails too (ERROR_OPERATION_ABORTED): the end was the
// stop's doing. Files, disks and consoles never wait.
void AwaitStopAtPipeEnds(HANDLE stopEvent);
