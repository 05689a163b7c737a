// NarrowDllSearch on Windows: the system folder only, where the system allows it.
#include "dll_search_win32.h"

#include <windows.h>

#include "system_library_win32.h"

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFunction)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFunction)(LPCSTR);

// Windows Vista (6.0) can have SetDefaultDllDirectories through an update,
// but after it the shell fails to create some of its objects (a shell link,
// for one), and the file choosers are the shell's; there the older call is
// made, as on XP.
bool IsWindowsVista()
{
    DWORD version = GetVersion();
    return LOBYTE(LOWORD(version)) == 6 && HIBYTE(LOWORD(version)) == 0;
}

}  // namespace

void NarrowDllSearch()
{
    // Looked up rather than imported, so that the program starts where they
    // are missing: SetDefaultDllDirectories came with Windows 8 (and with an
    // update for Vista and 7), SetDllDirectoryA with XP SP1.
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (kernel32 == NULL) return;
    SetDefaultDllDirectoriesFunction setDefaultDllDirectories =
        FindFunction<SetDefaultDllDirectoriesFunction>(kernel32, "SetDefaultDllDirectories");
    if (setDefaultDllDirectories != NULL && !IsWindowsVista() &&
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return;
    }
    // The program's own folder is still searched first here; see the README.
    SetDllDirectoryFunction setDllDirectory =
        FindFunction<SetDllDirectoryFunction>(kernel32, "SetDllDirectoryA");
    if (setDllDirectory != NULL) setDllDirectory("");
}
