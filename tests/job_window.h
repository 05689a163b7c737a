// A real window holding the start button, and the message boxes the job shows over it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Creates a top-level window with button IDC_BTN_START as the job's main window.
void CreateJobWindow();
void DestroyJobWindow();

std::string StartLabel();

// Handles this thread's messages until `done` returns true or `timeoutMs` passes.
bool PumpUntil(bool (*done)(), DWORD timeoutMs);
void PumpFor(DWORD ms);

struct SeenBox {
    std::string caption;
    std::string text;
    bool ownedByMainWindow;
};

// Watches for message boxes of this process on any thread, records each one
// and dismisses it with OK.
void StartBoxWatcher();
void StopBoxWatcher();
std::vector<SeenBox> TakeSeenBoxes();
