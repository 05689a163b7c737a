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
    HANDLE worker;                  // NULL while Idle
    HANDLE imageFile;
    HANDLE videoFile;
    std::atomic<bool> stopRequested;
    unsigned char block[BLOCK_SIZE];
};

extern ExtractionJob job;

// A press of the start button: starts a job when none runs, stops the running one otherwise.
void ToggleExtraction();

// Message n of the table in a modal error box owned by the main window.
void ShowError(int n);
