// A thread of the platform's own that calls one function a few times a
// second: started without exceptions, and left behind rather than waited
// for when its call is stuck (in a write to a stalled terminal, say).
#pragma once

// Calls `tick` at once and then every `periodMs` milliseconds, on a thread
// that takes no signals. False when the system would not start the thread.
bool StartTicker(void (*tick)(), unsigned periodMs);

// No call of `tick` starts after this: the first was decided by StartTicker,
// and the thread decides each later one under a lock that this takes too. A
// call decided before may still be under way; AwaitTicker waits for it.
void EndTicker();

// After EndTicker: waits at most `patienceMs` milliseconds for a call under
// way to return. True once the thread is gone.
bool AwaitTicker(unsigned patienceMs);

// After EndTicker: the thread, still in its call, is left to itself.
void LeaveTicker();
