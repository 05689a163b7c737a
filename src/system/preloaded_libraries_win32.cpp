// PreloadSystemLibraries: the DLLs that the window's use has the system load by name, first by full path.
#include "preloaded_libraries_win32.h"

#include <windows.h>

#include "system_library_win32.h"

namespace {

// What the choosers and the sounds have the system load by bare name,
// found with WINEDEBUG=+loaddll over start, both choosers showing a
// folder, an extraction ending with its sound, the About box with its sound
// and Help (see tests/e2e/CMakeLists.txt). Left out: Windows' known DLLs,
// which come from the system folder whatever the search, and winmm, which
// the program loads itself by its full path at the first sound (msacm32
// imports it, so it now comes in here already).
const char* const LIBRARIES_LOADED_BY_NAME[] = {
    "msimg32.dll",  // a chooser drawing a folder's entries
    "msacm32.dll",  // the sounds' codec manager, at the first sound
    "msadp32.acm",  // the codec of the About sound (Microsoft ADPCM)
};

}  // namespace

void PreloadSystemLibraries()
{
    // Done on every system, not only where the search cannot be narrowed:
    // some loaders search on their own. A missing DLL shows no box.
    UINT oldErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (const char* name : LIBRARIES_LOADED_BY_NAME) LoadSystemLibrary(name);
    SetErrorMode(oldErrorMode);
}
