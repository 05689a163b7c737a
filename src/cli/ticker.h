// A thread of the platform's own that calls one function a few times a
// second: started without exceptions, and left behind rather than waited
// for when its call is stuck (in a write to a stalled terminal, say).
#pragma once

// Calls `tick` at once and then every `periodMs` milliseconds, on a thread
// that takes no signals. False when the system would not start the thread.
bool StartTicker(void (*tick)(), unsigned periodMs);

// No call of `tick` starts after this. A call under way is waited for, at
// most `patienceMs` milliseconds, or as long as it takes when negative.
// False when it is still under way and the thread has been left to itself.
bool StopTicker(int patienceMs);
