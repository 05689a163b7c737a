// The number of handles a process holds, where the platform's own count is missing.
#pragma once

#include <windows.h>

// 0 when it cannot be read.
DWORD ProcessHandleCount(DWORD processId);
