// The last platform error on Windows: GetLastError and the system's text for it, in UTF-8.
#include "system_error.h"

#include <windows.h>

#include "wide_text_win32.h"

void ClearSystemError()
{
    SetLastError(0);
}

int LastSystemError()
{
    return static_cast<int>(GetLastError());
}

std::string SystemErrorText(int error)
{
    wchar_t* text = NULL;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  NULL, static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&text), 0, NULL);
    if (length == 0 || text == NULL) return "Win32 " + std::to_string(error);
    // The system's texts end with a full stop and a line break.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.')) {
        text[--length] = L'\0';
    }
    std::string narrow = NarrowFromWide(text, CP_UTF8);
    LocalFree(text);
    return narrow;
}
