// Starting, running and stopping the extraction worker, and the error boxes it shows.
#include "extraction_job.h"

#include <windows.h>
#include <mmsystem.h>

#include "files.h"
#include "kelto_version.h"
#include "resource.h"
#include "system_library_win32.h"
#include "system_sound_win32.h"
#include "texts.h"
#include "window_handles.h"

ExtractionJob job;

namespace {

// What the user is told after each end of a run that got as far as the
// copy: nothing after a copy, which its sound announces, or after a stop.
const int NO_MESSAGE = -1;
struct ResultMessage {
    ExtractResult result;
    int message;
};
const ResultMessage MESSAGE_AFTER[] = {
    {VideoCopied, NO_MESSAGE},
    {Stopped, NO_MESSAGE},
    {NoVideoFound, MSG_NO_VIDEO_FOUND},
    {ReadFailed, MSG_READ_FAILED},
    {ImageEndedEarly, MSG_READ_FAILED},
    {WriteFailed, MSG_WRITE_FAILED},
    {OutputTaken, MSG_WRITE_FAILED},
};

int MessageAfter(ExtractResult result)
{
    for (const ResultMessage& entry : MESSAGE_AFTER) {
        if (entry.result == result) return entry.message;
    }
    return NO_MESSAGE;
}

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

// The choosers' paths are in the ANSI code page; the opens, which the
// command line shares, take UTF-8. The characters are the same ones that
// CreateFileA would open. Every character of a path of MAX_PATH takes at
// most 3 bytes in UTF-8.
typedef char Utf8Path[3 * MAX_PATH];

bool ToUtf8(const char* ansiPath, Utf8Path utf8)
{
    WCHAR wide[MAX_PATH];
    return MultiByteToWideChar(CP_ACP, 0, ansiPath, -1, wide, MAX_PATH) > 0 &&
           WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof(Utf8Path), NULL, NULL) > 0;
}

// The image must be a file or a disk on a disk: a device's reads end at
// once (NUL) or wait on the device (a port). It shares nothing while the
// job runs, so no other program changes it meanwhile.
bool OpenJobImage(const char* path, ImageFile* image)
{
    if (!OpenImage(path, ShareNothing, image)) return false;
    if (image->fileOrDisk) return true;
    CloseFile(image->file);
    return false;
}

// The output is judged by the same rules as the command line's with -f
// (the chooser asked whether to replace it), and kept as it is until the
// video is found. A device keeps no video: NUL, AUX and the like are refused.
bool OpenJobOutput(const char* path, const ImageFile& image, OutputFile* video)
{
    if (OpenOutput(path, true, ShareNothing, image.identity, video) != OutputAccepted) return false;
    if (video->fileOrDisk) return true;
    CloseFile(video->file);
    return false;
}

DWORD RunWorker()
{
    Utf8Path imagePath;
    Utf8Path videoPath;
    ImageFile image;
    if (!ToUtf8(job.workerImagePath, imagePath) || !OpenJobImage(imagePath, &image)) {
        return EndAfterFailedOpen(MSG_READ_OPEN_FAILED);
    }
    job.imageFile = reinterpret_cast<HANDLE>(image.file);
    OutputFile video;
    if (!ToUtf8(job.workerVideoPath, videoPath) || !OpenJobOutput(videoPath, image, &video)) {
        DWORD ended = EndAfterFailedOpen(MSG_WRITE_OPEN_FAILED);
        CloseJobFile(&job.imageFile);
        return ended;
    }
    job.videoFile = reinterpret_cast<HANDLE>(video.file);

    // The image's size as the open found it: a read that ends short of it
    // is a failure, not the end of the video.
    CopyRules rules = {{image.size, image.start, false}};
    CopyCounts counts;
    ExtractResult result = ExtractIntoOutput(image, videoPath, video, job.block, BLOCK_SIZE, rules,
                                             &counts, job.stopRequested);

    if (result == VideoCopied) PlaySystemSound(COMPLETION_SOUND, NULL, SND_ASYNC);
    // After a Stop the label is the Stop's, or a kept press's.
    if (!job.stopRequested.load()) SetStartLabel(LABEL_START);
    // A file that this run made and that got no video goes again, through
    // its own handle: another file that has come to its path meanwhile is
    // never the one removed. A file that was there before is as it was.
    if (result == NoVideoFound && video.created) RemoveCreatedFile(videoPath, video);
    CloseJobFile(&job.videoFile);
    CloseJobFile(&job.imageFile);

    int message = MessageAfter(result);
    if (message == NO_MESSAGE) return 0;
    ShowWorkerError(message);
    return static_cast<DWORD>(-1);
}

DWORD WINAPI ExtractionWorker(LPVOID)
{
    DWORD result = RunWorker();
    PostMessageA(mainWindow, MSG_WORKER_ENDED, GetCurrentThreadId(), 0);
    return result;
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
    AwaitWorker(STOP_PATIENCE_MS);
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
    // A press that waits for a stopped worker to end is given up by the next.
    if (job.startWaits) {
        job.startWaits = false;
        SetStartLabel(LABEL_START);
        return;
    }
    if (job.imagePath[0] == '\0' || job.videoPath[0] == '\0') {
        ShowError(MSG_FILES_MISSING);
        return;
    }
    // A stopped worker still in a call that does not return holds the job's
    // files: the next run starts once it has ended (OnWorkerEnded).
    if (job.worker != NULL) {
        CancelWorkerIo();
        if (!AwaitWorker(STOP_PATIENCE_MS)) {
            job.startWaits = true;
            SetStartLabel(LABEL_STOP);
            return;
        }
    }
    StartExtraction();
}

void OnWorkerEnded(DWORD workerThreadId)
{
    // The worker posts this just before it returns; one of an earlier run,
    // come late, is no word of the worker now.
    if (job.worker != NULL && workerThreadId != job.workerThreadId) return;
    if (job.worker != NULL) AwaitWorker(STOP_PATIENCE_MS);
    if (!job.startWaits || job.worker != NULL) return;
    job.startWaits = false;
    // The paths as they stand now; a chooser cancelled meanwhile left one empty.
    if (job.imagePath[0] == '\0' || job.videoPath[0] == '\0') {
        SetStartLabel(LABEL_START);
        ShowError(MSG_FILES_MISSING);
        return;
    }
    StartExtraction();
}
