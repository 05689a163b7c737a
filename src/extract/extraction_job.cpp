// Starting, running and stopping the extraction worker, and the error boxes it shows.
#include "extraction_job.h"

#include <windows.h>
#include <mmsystem.h>

#include "file_facts_win32.h"
#include "job_files.h"
#include "kelto_version.h"
#include "resource.h"
#include "system_library_win32.h"
#include "system_sound_win32.h"
#include "texts.h"
#include "window_handles.h"

ExtractionJob job;

namespace {

// How long a Stop waits for the worker before it goes back to the message
// loop: a worker that sees the stop at its next block closes its files and
// ends within a few milliseconds, even on a slow disk; one stuck in a read
// of a dead share or a failing drive is left to end by itself, and the
// window answers again before a user notices the wait.
const DWORD WORKER_END_PATIENCE_MS = 200;

void SetStartLabel(const char* text)
{
    // From the worker this is a send that the interface thread carries out.
    SetDlgItemTextA(mainWindow, IDC_BTN_START, text);
}

void CloseJobFile(HANDLE* file)
{
    CloseHandle(*file);
    *file = NULL;
}

// The worker's boxes: while one is up, a press of the start button brings
// it to the front rather than wait for the worker.
void ShowWorkerError(int n)
{
    job.workerInBox.store(true);
    ShowError(n);
    job.workerInBox.store(false);
}

// A worker whose open failed tells the user so; one that a Stop made fail
// (a cancelled open) says nothing.
DWORD EndAfterFailedOpen(int n)
{
    if (job.stopRequested.load()) return static_cast<DWORD>(-1);
    SetStartLabel(LABEL_START);
    ShowWorkerError(n);
    return static_cast<DWORD>(-1);
}

DWORD WINAPI ExtractionWorker(LPVOID)
{
    job.imageFile = OpenImageFile(job.workerImagePath);
    if (job.imageFile == INVALID_HANDLE_VALUE) {
        job.imageFile = NULL;
        return EndAfterFailedOpen(MSG_READ_OPEN_FAILED);
    }
    job.videoFile = OpenOutputFile(job.workerVideoPath, job.imageFile);
    if (job.videoFile == INVALID_HANDLE_VALUE) {
        job.videoFile = NULL;
        DWORD ended = EndAfterFailedOpen(MSG_WRITE_OPEN_FAILED);
        CloseJobFile(&job.imageFile);
        return ended;
    }

    // The image's size as the open finds it: a read that ends short of it
    // is a failure, not the end of the video.
    LARGE_INTEGER size;
    CopyRules rules = {GetFileSizeEx(job.imageFile, &size) ? static_cast<std::int64_t>(size.QuadPart) : -1, 0,
                       false};
    CopyCounts counts;
    ExtractResult result = ExtractVideo(reinterpret_cast<BlockFile>(job.imageFile),
                                        reinterpret_cast<BlockFile>(job.videoFile), job.block, BLOCK_SIZE, rules,
                                        &counts, job.stopRequested);

    if (result == VideoCopied) PlaySystemSound(COMPLETION_SOUND, NULL, SND_ASYNC);
    SetStartLabel(LABEL_START);
    // The output got nothing: it goes with its own handle, so that another
    // file that has come to its path meanwhile is never the one removed.
    if (result == NoVideoFound) RemoveWhenClosed(job.videoFile);
    CloseJobFile(&job.videoFile);
    CloseJobFile(&job.imageFile);

    switch (result) {
    case VideoCopied:
    case Stopped:
        return 0;
    case NoVideoFound:
        ShowWorkerError(MSG_NO_VIDEO_FOUND);
        break;
    case ReadFailed:
    case ImageEndedEarly:
        ShowWorkerError(MSG_READ_FAILED);
        break;
    case WriteFailed:
        ShowWorkerError(MSG_WRITE_FAILED);
        break;
    }
    return static_cast<DWORD>(-1);
}

// Forgets a worker that has ended by itself, releasing its thread handle.
void ReleaseEndedWorker()
{
    if (job.worker != NULL && WaitForSingleObject(job.worker, 0) == WAIT_OBJECT_0) {
        CloseHandle(job.worker);
        job.worker = NULL;
    }
}

// Waits at most `patienceMs` for the worker to end. Messages that the worker
// sends to this thread (its label change, the owner of its boxes) are
// handled meanwhile; posted input stays queued, so the press being handled
// cannot come back in. True once the worker has ended and is released.
bool AwaitWorker(DWORD patienceMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD spent = GetTickCount() - start;
        DWORD left = spent < patienceMs ? patienceMs - spent : 0;
        // MWMO_INPUTAVAILABLE: a send that came in before the wait began wakes it too.
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &job.worker, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        ReleaseEndedWorker();
        return job.worker == NULL;
    }
}

typedef BOOL(WINAPI* CancelSynchronousIoFunction)(HANDLE);

// Ends the worker's read, write or open that waits on a dead share or a
// failing drive, where the system can (Vista and later; looked up, so that
// XP still starts). A call it cannot end is left to end by itself.
void CancelWorkerIo()
{
    // Looked up at each Stop, which is rare: a function's static would bring
    // in the thread runtime's guard, and with it an import that XP lacks.
    CancelSynchronousIoFunction cancel =
        FindFunction<CancelSynchronousIoFunction>(GetModuleHandleA("kernel32.dll"), "CancelSynchronousIo");
    if (cancel != NULL) cancel(job.worker);
}

BOOL CALLBACK TakeIfBox(HWND window, LPARAM found)
{
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The worker's box to the front, over the main window, which takes no input
// again while it is up: a chooser that was open when the box came re-enabled it.
void BringWorkerBoxForward()
{
    HWND box = NULL;
    EnumThreadWindows(job.workerThreadId, TakeIfBox, reinterpret_cast<LPARAM>(&box));
    if (box == NULL) return;
    EnableWindow(mainWindow, FALSE);
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(box);
}

void StopExtraction()
{
    // The worker looks at the request before every read and write, so it
    // writes no further block; a stuck call of its own is cut short where
    // the system allows it. It closes its files itself when it ends.
    job.stopRequested.store(true);
    CancelWorkerIo();
    AwaitWorker(WORKER_END_PATIENCE_MS);
    SetStartLabel(LABEL_START);
}

void StartExtraction()
{
    // The worker gets its own copies: a chooser used during the run changes the next run only.
    lstrcpynA(job.workerImagePath, job.imagePath, MAX_PATH);
    lstrcpynA(job.workerVideoPath, job.videoPath, MAX_PATH);
    job.stopRequested.store(false);
    job.workerInBox.store(false);
    SetStartLabel(LABEL_STOP);
    job.worker = CreateThread(NULL, 0, ExtractionWorker, NULL, 0, &job.workerThreadId);
    if (job.worker == NULL) SetStartLabel(LABEL_START);
}

}  // namespace

void ShowError(int n)
{
    MessageBoxA(mainWindow, messageTexts[n], PROGRAM_TITLE, MB_ICONERROR | MB_OK);
}

void ToggleExtraction()
{
    ReleaseEndedWorker();
    if (job.worker != NULL && job.workerInBox.load()) {
        BringWorkerBoxForward();
        return;
    }
    if (job.worker != NULL && !job.stopRequested.load()) {
        StopExtraction();
        return;
    }
    if (job.imagePath[0] == '\0' || job.videoPath[0] == '\0') {
        ShowError(MSG_FILES_MISSING);
        return;
    }
    // A stopped worker still in a call that does not return holds the job's
    // files: the next run starts once it has ended.
    if (job.worker != NULL) {
        CancelWorkerIo();
        if (!AwaitWorker(WORKER_END_PATIENCE_MS)) {
            MessageBeep(MB_OK);
            return;
        }
    }
    StartExtraction();
}
