// DLLs of the system, loaded by their full path in the system folder.
#pragma once

#include <windows.h>

// Loads `fileName` ("winmm.dll") from the system folder, and the DLLs that
// it imports from there before anywhere else; NULL when it cannot.
HMODULE LoadSystemLibrary(const char* fileName);

// The function `name` of a loaded DLL; NULL when it has none.
template <typename Function>
Function FindFunction(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
