// The system's reason on Windows (GetLastError and the system's text for
// it), and the messages' words that speak of Windows: its console, and
// sizes as Explorer shows them to a Russian user.
#include "report.h"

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

const char TEXT_SEE_HELP[] = "Подробнее: kelto-extract.exe /?";
const char TEXT_OUTPUT_IS_TERMINAL[] = "это консоль: видео в неё не выводится";
const char TEXT_OUTPUT_TERMINAL_HINT[] =
    "Перенаправьте вывод в файл (> файл) или в канал (| программа) либо укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] = "это консоль: образ из неё не читается";
const char TEXT_IMAGE_TERMINAL_HINT[] =
    "Подайте образ из файла (< файл) или из канала (программа |) либо укажите -f.";
const char TEXT_SKIP_BAD_NEEDS_FILE[] = "с --skip-bad образ читается только из файла";

const char* const TEXT_UNITS[5] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};
