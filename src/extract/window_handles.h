// The module and main-window handles that the job and the window share.
#pragma once

#include <windows.h>

extern HINSTANCE instance;  // the module: owner of the dialogs, icon, cursor and sound
extern HWND mainWindow;     // owner of the error boxes; holds the start button
