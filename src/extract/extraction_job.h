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
    unsigned char block[BLOCK_SIZE];
};

extern ExtractionJob job;

// A press of the start button: starts a job when none runs, stops the
// running one otherwise. It always returns to the message loop promptly,
// whatever the worker is doing: a worker in its error box has that box
// brought to the front instead, and a stopped worker that is still in a
// read or write that does not return is left to end by itself; a press
// meanwhile only tries again to end it, and starts nothing until it has.
void ToggleExtraction();

// Message n of the table in a modal error box owned by the main window.
void ShowError(int n);
