// SetUpProcess on Windows: the DLL search narrowed, and the UTF-16 command
// line split by the usual quoting rules and turned into UTF-8.
#include "process_setup.h"

#include <windows.h>
#include <shellapi.h>

#include "dll_search_win32.h"
#include "wide_text_win32.h"

std::vector<std::string> SetUpProcess(int, char**)
{
    NarrowDllSearch();
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL) return args;
    for (int i = 1; i < count; ++i) args.push_back(NarrowFromWide(wide[i], CP_UTF8));
    LocalFree(wide);
    return args;
}
