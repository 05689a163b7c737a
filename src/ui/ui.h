// The window procedures and helpers of the program's dialogs.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

void ChooseImageFile();
void ChooseVideoFile();
void OpenHelpFile();

// Moves a window, keeping its size, to the middle of the screen.
void CenterWindow(HWND window);
