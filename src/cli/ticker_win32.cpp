// The ticker on a Win32 thread, woken early by an event.
#include "ticker.h"

#include <windows.h>

namespace {

// The thread's stack: a tick formats one line and writes it.
const SIZE_T STACK_BYTES = 256 * 1024;

HANDLE thread = NULL;
HANDLE stopEvent = NULL;
void (*tickFunction)() = nullptr;
DWORD period = 0;

DWORD WINAPI RunTicker(LPVOID)
{
    do {
        tickFunction();
    } while (WaitForSingleObject(stopEvent, period) == WAIT_TIMEOUT);
    return 0;
}

}  // namespace

bool StartTicker(void (*tick)(), unsigned periodMs)
{
    tickFunction = tick;
    period = periodMs;
    stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (stopEvent == NULL) return false;
    // Console control events come on a thread of their own; this one takes none.
    thread = CreateThread(NULL, STACK_BYTES, RunTicker, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
    if (thread != NULL) return true;
    CloseHandle(stopEvent);
    stopEvent = NULL;
    return false;
}

bool StopTicker(int patienceMs)
{
    SetEvent(stopEvent);
    bool stopped = WaitForSingleObject(thread, patienceMs < 0 ? INFINITE : static_cast<DWORD>(patienceMs)) ==
                   WAIT_OBJECT_0;
    // A thread left behind keeps its event; the process ends soon after.
    CloseHandle(thread);
    thread = NULL;
    if (stopped) {
        CloseHandle(stopEvent);
        stopEvent = NULL;
    }
    return stopped;
}
