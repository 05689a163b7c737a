// Starting, running and stopping the extraction worker, and the error boxes it shows.
#include "extraction_job.h"

#include <windows.h>
#include <mmsystem.h>

#include "kelto_version.h"
#include "resource.h"
#include "system_sound_win32.h"
#include "texts.h"
#include "window_handles.h"

ExtractionJob job;

namespace {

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

// Creates the output, or empties it when it exists, without sharing, and
// opens it again for the copy. Under Wine an open with CREATE_ALWAYS empties
// the file, even one it has just created, and ext4 writes back all of a file
// so emptied at its next close: a Stop would wait for that. Closed while
// still empty, the file has nothing to write back; the copy's handle then
// closes at once.
HANDLE CreateOutput(const char* path)
{
    HANDLE emptied = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (emptied == INVALID_HANDLE_VALUE) return emptied;
    CloseHandle(emptied);
    return CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

DWORD WINAPI ExtractionWorker(LPVOID)
{
    job.imageFile = CreateFileA(job.workerImagePath, GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (job.imageFile == INVALID_HANDLE_VALUE) {
        job.imageFile = NULL;
        SetStartLabel(LABEL_START);
        ShowError(MSG_READ_OPEN_FAILED);
        return static_cast<DWORD>(-1);
    }
    job.videoFile = CreateOutput(job.workerVideoPath);
    if (job.videoFile == INVALID_HANDLE_VALUE) {
        job.videoFile = NULL;
        SetStartLabel(LABEL_START);
        ShowError(MSG_WRITE_OPEN_FAILED);
        CloseJobFile(&job.imageFile);
        return static_cast<DWORD>(-1);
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
    CloseJobFile(&job.videoFile);
    CloseJobFile(&job.imageFile);

    switch (result) {
    case VideoCopied:
    case Stopped:
        return 0;
    case NoVideoFound:
        // The output was created for this run and holds nothing.
        DeleteFileA(job.workerVideoPath);
        ShowError(MSG_NO_VIDEO_FOUND);
        break;
    case ReadFailed:
    case ImageEndedEarly:
        ShowError(MSG_READ_FAILED);
        break;
    case WriteFailed:
        ShowError(MSG_WRITE_FAILED);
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

// Waits for the worker to end. Messages that the worker sends to this thread
// (its label change, the owner of its boxes) are handled meanwhile; posted
// input stays queued, so the press being handled cannot come back in.
void WaitForWorker()
{
    for (;;) {
        // MWMO_INPUTAVAILABLE: a send that came in before the wait began wakes it too.
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &job.worker, INFINITE, QS_SENDMESSAGE,
                                                 MWMO_INPUTAVAILABLE);
        if (woke != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void StopExtraction()
{
    job.stopRequested.store(true);
    WaitForWorker();
    CloseHandle(job.worker);
    job.worker = NULL;
    SetStartLabel(LABEL_START);
}

void StartExtraction()
{
    // The worker gets its own copies: a chooser used during the run changes the next run only.
    lstrcpynA(job.workerImagePath, job.imagePath, MAX_PATH);
    lstrcpynA(job.workerVideoPath, job.videoPath, MAX_PATH);
    job.stopRequested.store(false);
    SetStartLabel(LABEL_STOP);
    job.worker = CreateThread(NULL, 0, ExtractionWorker, NULL, 0, NULL);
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
    if (job.worker != NULL) {
        StopExtraction();
        return;
    }
    if (job.imagePath[0] == '\0' || job.videoPath[0] == '\0') {
        ShowError(MSG_FILES_MISSING);
        return;
    }
    StartExtraction();
}
