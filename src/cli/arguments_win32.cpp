// The arguments on Windows: the UTF-16 command line, split by the usual
// quoting rules and turned into UTF-8, since argv holds only what the ANSI
// code page can spell.
#include "arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "wide_text_win32.h"

std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL) return args;
    for (int i = 1; i < count; ++i) args.push_back(NarrowFromWide(wide[i], CP_UTF8));
    LocalFree(wide);
    return args;
}
