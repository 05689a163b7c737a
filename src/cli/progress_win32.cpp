// The live line's thread on Win32, woken early by an event.
#include "progress.h"

#include <windows.h>

namespace {

// The thread's stack: a tick formats one line and writes it.
const SIZE_T STACK_BYTES = 256 * 1024;

HANDLE thread = NULL;
HANDLE stopEvent = NULL;
void (*tickFunction)() = nullptr;
DWORD period = 0;
// Whether to tick is decided under this lock, which EndTicker takes too, so
// no tick begins once EndTicker has returned.
CRITICAL_SECTION deciding;
bool stopping = false;

bool MayTick()
{
    EnterCriticalSection(&deciding);
    bool may = !stopping;
    LeaveCriticalSection(&deciding);
    return may;
}

DWORD WINAPI RunTicker(LPVOID)
{
    // The first call was decided by StartTicker.
    do {
        tickFunction();
    } while (WaitForSingleObject(stopEvent, period) == WAIT_TIMEOUT && MayTick());
    return 0;
}

}  // namespace

bool StartTicker(void (*tick)(), unsigned periodMs)
{
    tickFunction = tick;
    period = periodMs;
    stopping = false;
    InitializeCriticalSection(&deciding);
    stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (stopEvent == NULL) return false;
    // Console control events come on a thread of their own; this one takes none.
    thread = CreateThread(NULL, STACK_BYTES, RunTicker, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
    if (thread != NULL) return true;
    CloseHandle(stopEvent);
    stopEvent = NULL;
    return false;
}

void EndTicker()
{
    EnterCriticalSection(&deciding);
    stopping = true;
    SetEvent(stopEvent);
    LeaveCriticalSection(&deciding);
}

bool AwaitTicker(unsigned patienceMs)
{
    if (WaitForSingleObject(thread, patienceMs) != WAIT_OBJECT_0) return false;
    CloseHandle(thread);
    CloseHandle(stopEvent);
    thread = NULL;
    stopEvent = NULL;
    return true;
}

void LeaveTicker()
{
    // The thread keeps its event; the process ends soon after.
    CloseHandle(thread);
    thread = NULL;
}
