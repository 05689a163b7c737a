// Stands in for the mail program, the browser and the help viewer: appends the target it was given to a log.
#include <windows.h>

#include <string>

// Usage: shell_recorder LOG TARGET..., one line per start; the words after LOG
// are joined by blanks, so a handler given more than the target shows it.
int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    std::string line;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) line += ' ';
        line += argv[i];
    }
    line += '\n';
    // Appending through FILE_APPEND_DATA alone keeps lines of recorders that run at once apart.
    HANDLE log = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 200 && log == INVALID_HANDLE_VALUE; ++attempt) {
        log = CreateFileA(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (log == INVALID_HANDLE_VALUE) Sleep(10);
    }
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, NULL);
    CloseHandle(log);
    return ok && written == line.size() ? 0 : 1;
}
