// Ctrl+C in a Windows console: a control handler, run by the system on a
// thread of its own, that sets the stop request.
#include "interrupt.h"

#include <windows.h>

#include "block_waits_win32.h"

namespace {

std::atomic<bool>* stopFlag = NULL;
void (*lastWords)() = NULL;
HANDLE stopEvent = NULL;

// How long the second press waits for the last words: their message can
// wait for ever on a standard error that nobody reads, and the program must
// end all the same. Their removal of the output comes before the message.
const DWORD LAST_WORDS_PATIENCE_MS = 200;

DWORD WINAPI SayLastWords(LPVOID)
{
    lastWords();
    return 0;
}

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
    HANDLE saying = lastWords != NULL ? CreateThread(NULL, 0, SayLastWords, NULL, 0, NULL) : NULL;
    if (saying != NULL) WaitForSingleObject(saying, LAST_WORDS_PATIENCE_MS);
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
