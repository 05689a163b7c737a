// LoadSystemLibrary: a DLL by its full path in the system folder, never by its bare name.
#include "system_library_win32.h"

#include <cstring>

HMODULE LoadSystemLibrary(const char* fileName)
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    size_t nameLength = std::strlen(fileName);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return NULL;
    path[length] = '\\';
    std::memcpy(path + length + 1, fileName, nameLength + 1);
    // The DLLs that it imports are searched for from the system folder too,
    // not from the program's, where the search cannot be narrowed.
    return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}
