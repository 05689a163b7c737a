// The DLLs that the system loads by name for kelto.exe's windows and sounds, loaded first by their full path.
#pragma once

// Right after NarrowDllSearch, before any window. Each DLL of the list is
// loaded from the system folder and stays loaded, so that a later load by
// its bare name, by whichever loader and search order it comes, finds the
// one already loaded. A name that the system lacks is skipped.
void PreloadSystemLibraries();
