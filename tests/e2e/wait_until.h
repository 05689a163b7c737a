// Waiting on a condition rather than for a fixed time.
#pragma once

#include <windows.h>

#include <functional>

// Long enough for a slow, busy machine; a wait this long is a failure.
const DWORD WAIT_LIMIT_MS = 30000;

// Polls `condition` every few milliseconds; false when it still fails after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = WAIT_LIMIT_MS);
