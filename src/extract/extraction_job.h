// The one extraction that can run at a time: its paths, its worker thread and its files.
#pragma once

#include <windows.h>

#include <atomic>

#include "block_copier.h"

struct ExtractionJob {
    char imagePath[MAX_PATH];       // written by the image chooser
    char videoPath[MAX_PATH];       // written by the output chooser
    char workerImagePath[MAX_PATH]; // the worker's own copies, taken at Start
    char workerVideoPath[MAX_PATH];
    HANDLE worker;                  // NULL while Idle; a stopped worker that has not ended yet stays here
    DWORD workerThreadId;
    HANDLE imageFile;
    HANDLE videoFile;
    std::atomic<bool> stopRequested;
    std::atomic<bool> workerInBox;  // the worker shows one of its error boxes
    bool startWaits;                // a press came while a stopped worker still ended: start when it has
    alignas(BLOCK_SIZE) unsigned char block[BLOCK_SIZE];  // within one page: one request a read
};

// Posted to the main window by the worker as its last act: a run that a
// press asked for while it still ended can start now.
const UINT MSG_WORKER_ENDED = WM_APP + 1;

extern ExtractionJob job;

// A press of the start button: starts a job when none runs, stops the
// running one otherwise. It always returns to the message loop promptly,
// whatever the worker is doing: a worker in its error box has that box
// brought to the front instead, and a stopped worker that is still in a
// read or write that does not return is left to end by itself. A press
// meanwhile is kept, the label reading "Стоп": the run starts as soon as
// that worker has ended, and a further press gives it up.
void ToggleExtraction();

// The main window's handling of MSG_WORKER_ENDED, whose wParam is the worker's thread id.
void OnWorkerEnded(DWORD workerThreadId);

// Message n of the table in a modal error box owned by the main window.
void ShowError(int n);
