// Reads and writes that wait on another program (a pipe, a FIFO, a terminal),
// and the stop that ends such a wait, which could otherwise last for ever.
#pragma once

// From now on ReadBlock and WriteBlock on `fd` wait for it in poll() beside a
// pipe of the stop's own, so that EndWaits() ends the wait at once. A regular
// file or a disk is not given here: its reads and writes stay one call each.
// False when the stop's pipe cannot be made.
bool WaitStoppably(int fd);

// Ends every wait of ReadBlock and WriteBlock, now and later, and makes the
// call fail with EINTR; a call that a signal interrupts is then not tried
// again either. Safe in a signal handler.
void EndWaits();

// True once EndWaits() has been called.
bool WaitsEnded();
