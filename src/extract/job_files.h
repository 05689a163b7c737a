// The worker's two opens: the image, and the output, judged before anything of it changes.
#pragma once

#include <windows.h>

// Opens the image for reading without sharing; INVALID_HANDLE_VALUE when
// it cannot be opened or is no file or disk on a disk (NUL, a port).
HANDLE OpenImageFile(const char* path);

// Opens the output for writing without sharing, created or emptied, and
// with the right to remove it through the handle where the system grants
// it. INVALID_HANDLE_VALUE, with nothing changed, when it cannot be opened,
// is no file or disk on a disk, or is the image (open as `imageFile`) or
// may be it by what the system tells: by whatever road it is reached, a
// second spelling, a mirror of its folder, another drive letter.
HANDLE OpenOutputFile(const char* path, HANDLE imageFile);
