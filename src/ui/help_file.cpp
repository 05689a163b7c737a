// The Help button: the help file beside the executable, whatever the current folder.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "ui.h"

namespace {

const char HELP_FILE_NAME[] = "kelto.chm";

}  // namespace

void OpenHelpFile()
{
    // The choosers move the current folder, so a bare name could open a file
    // that lies beside a chosen image.
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char* name = std::strrchr(path, '\\');
    if (name == NULL) return;
    ++name;
    if (static_cast<size_t>(name - path) + sizeof HELP_FILE_NAME > MAX_PATH) return;
    std::memcpy(name, HELP_FILE_NAME, sizeof HELP_FILE_NAME);
    ShellExecuteA(NULL, "open", path, NULL, NULL, SW_SHOWNORMAL);
}
