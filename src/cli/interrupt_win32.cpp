// Ctrl+C in a Windows console: a control handler, run by the system on a
// thread of its own, that sets the stop request, and at a second press ends
// the program at once.
#include "interrupt.h"

#include <windows.h>

#include "block_io.h"
#include "cli_texts.h"
#include "progress_meter.h"
#include "report.h"
#include "run_output.h"

namespace {

std::atomic<bool>* stopFlag = NULL;

// On the last words' thread, while the copier may wait in a read or write
// that nothing can end: the run's own new output goes while it is still
// empty, as at every other ending.
DWORD WINAPI SayLastWords(LPVOID)
{
    if (!TakeTidyUp()) return 0;
    LeaveLiveLine();
    const char* path = nullptr;
    OutputFile video;
    bool open = OfferedRunOutput(&path, &video);
    bool removed = open && video.created && BytesWritten(video) == 0 &&
                   RemoveCreatedFile(path, video) == CreatedFileRemoved;
    Report(open ? path : nullptr, removed ? TEXT_ENDED_EMPTY_OUTPUT_REMOVED : TEXT_ENDED_AT_ONCE, 0);
    return 0;
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!stopFlag->exchange(true)) {
        StopWaits();
        return TRUE;
    }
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

void CatchInterrupts(std::atomic<bool>* stopRequested)
{
    stopFlag = stopRequested;
    // A pipe's end that comes with the stop is the stop: see block_io.h.
    EnableStopWaits();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ExitCode StopExitCode()
{
    return ExitStopped;
}

void EndByStopSignal(ExitCode)
{
    // Ctrl+C in a console is no signal a caller could see: 130 says it.
}
