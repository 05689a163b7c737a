// Ctrl+C in a Windows console: a control handler, run by the system on a
// thread of its own, that sets the stop request, and at a second press ends
// the program at once.
#include "stop.h"

#include <windows.h>

#include "block_copier.h"

std::atomic<bool> stopRequested(false);

namespace {

// Set with the stop request, for the waits at a pipe's end.
HANDLE stopEvent = NULL;
void (*forcedEndWords)(const char* keyName) = nullptr;
const char* forcingKey = "Ctrl+C";  // the second press's
std::atomic<bool> tidyUpTaken(false);

// On the last words' thread, while the copier may wait in a read or write
// that nothing can end.
DWORD WINAPI SayLastWords(LPVOID)
{
    if (forcedEndWords != nullptr && TakeTidyUp()) forcedEndWords(forcingKey);
    return 0;
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!stopRequested.exchange(true)) {
        if (stopEvent != NULL) SetEvent(stopEvent);
        return TRUE;
    }
    forcingKey = event == CTRL_BREAK_EVENT ? "Ctrl+Break" : "Ctrl+C";
    // A second press: a ReadFile or WriteFile blocked on a pipe cannot be
    // ended from here, so the process ends now, as stopped. The default
    // handler would end it too, but with a code of its own (0 under Wine),
    // which would read as "video copied". The last words can wait for ever
    // on a standard error that nobody reads: they get a moment, no more.
    HANDLE saying = CreateThread(NULL, 0, SayLastWords, NULL, 0, NULL);
    if (saying != NULL) WaitForSingleObject(saying, STOP_PATIENCE_MS);
    ExitProcess(ExitStopped);
}

}  // namespace

void CatchStops()
{
    // Where the event cannot be made, a pipe's end is taken as it comes.
    stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool AwaitStopAfter(BlockFile file)
{
    if (stopRequested.load()) return true;
    // Files, disks and consoles end as they end; a pipe's end may be the
    // work of a Ctrl+C whose handler has not started yet.
    if (stopEvent == NULL || GetFileType(reinterpret_cast<HANDLE>(file)) != FILE_TYPE_PIPE) return false;
    return WaitForSingleObject(stopEvent, STOP_PATIENCE_MS) == WAIT_OBJECT_0;
}

void AtForcedEnd(void (*lastWords)(const char*))
{
    forcedEndWords = lastWords;
}

bool TakeTidyUp()
{
    return !tidyUpTaken.exchange(true);
}

ExitCode StopExitCode()
{
    return ExitStopped;
}

void EndByStopSignal(ExitCode)
{
    // Ctrl+C in a console is no signal a caller could see: 130 says it.
}
