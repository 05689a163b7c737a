// Ctrl+C in a Windows console: a control handler, run by the system on a
// thread of its own, that sets the stop request.
#include "interrupt.h"

#include <windows.h>

#include "block_waits_win32.h"

namespace {

std::atomic<bool>* stopFlag = NULL;
void (*lastWords)() = NULL;
HANDLE stopEvent = NULL;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!stopFlag->exchange(true)) {
        SetEvent(stopEvent);
        return TRUE;
    }
    // A second press: a ReadFile or WriteFile blocked on a pipe cannot be
    // ended from here, so the process ends now, as stopped. The default
    // handler would end it too, but with a code of its own (0 under Wine),
    // which would read as "video copied".
    if (lastWords != NULL) lastWords();
    ExitProcess(ExitStopped);
}

}  // namespace

void CatchInterrupts(std::atomic<bool>* stopRequested, void (*onForcedEnd)())
{
    stopFlag = stopRequested;
    lastWords = onForcedEnd;
    // A pipe's end that comes with the stop is the stop: see block_waits_win32.h.
    stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (stopEvent != NULL) AwaitStopAtPipeEnds(stopEvent);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ExitCode StopExitCode()
{
    return ExitStopped;
}
