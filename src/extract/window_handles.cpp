// Definitions of the shared handles; set at start-up and when the main window opens.
#include "window_handles.h"

HINSTANCE instance = NULL;
HWND mainWindow = NULL;
