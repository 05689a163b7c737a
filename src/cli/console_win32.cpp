// The standard streams on Windows. A console gets UTF-16 through WriteConsoleW,
// which shows Russian whatever the console's code page. A file or a pipe gets
// the console's code page (866 on a Russian system), with CRLF line ends, as
// `type`, `more`, `findstr` and Notepad read what console programs write.
#include "console.h"

#include <windows.h>
#include <shellapi.h>

#include "block_io.h"
#include "dll_search_win32.h"
#include "system_library_win32.h"
#include "wide_text_win32.h"

namespace {

const char TEXT_OWN_CONSOLE[] =
    "\nЭто kelto-extract.exe — программа для командной строки. Запустите её\n"
    "в командной строке (cmd), указав образ и файл видео; справка —\n"
    "kelto-extract.exe /?. Kelto с окном — это kelto.exe.\n"
    "Нажмите любую клавишу, чтобы закрыть консоль.\n";

HANDLE StreamHandle(Stream stream)
{
    return GetStdHandle(stream == StandardInput    ? STD_INPUT_HANDLE
                        : stream == StandardOutput ? STD_OUTPUT_HANDLE
                                                   : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

// The plain look-alikes of what an OEM code page lacks; 866 has no « » or —.
const wchar_t* const LOOK_ALIKES[][2] = {
    {L"«", L"\""}, {L"»", L"\""}, {L"„", L"\""}, {L"“", L"\""}, {L"”", L"\""},
    {L"‘", L"'"},   {L"’", L"'"},   {L"—", L"-"},   {L"–", L"-"},   {L"−", L"-"},
    {L"…", L"..."}, {L"\u00A0", L" "},
};

// The code page that a reader of the console's programs takes their text in:
// the console's own, or the system's OEM code page where there is no console.
UINT ReadersCodePage()
{
    UINT codePage = GetConsoleOutputCP();
    return codePage != 0 ? codePage : GetOEMCP();
}

std::string InConsoleCodePage(const std::wstring& text)
{
    UINT codePage = ReadersCodePage();
    std::wstring lines;
    for (wchar_t c : text) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    if (codePage == CP_UTF8) return NarrowFromWide(lines.c_str(), CP_UTF8);
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A character beyond the first 65,536 takes two UTF-16 units: one "?" for both.
        int units = IS_HIGH_SURROGATE(lines[i]) && i + 1 < lines.size() && IS_LOW_SURROGATE(lines[i + 1]) ? 2 : 1;
        char converted[8];
        BOOL lost = FALSE;
        int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &lines[i], units, converted,
                                         sizeof converted, NULL, &lost);
        if (length > 0 && !lost) {
            bytes.append(converted, static_cast<std::size_t>(length));
        } else {
            const wchar_t* lookAlike = L"?";
            for (const auto& pair : LOOK_ALIKES) {
                if (units == 1 && pair[0][0] == lines[i]) lookAlike = pair[1];
            }
            bytes += NarrowFromWide(lookAlike, CP_ACP);
        }
        i += static_cast<std::size_t>(units - 1);
    }
    return bytes;
}

bool PutWide(Stream stream, const std::wstring& text)
{
    HANDLE handle = StreamHandle(stream);
    if (text.empty()) return true;
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (IsConsole(handle)) {
        DWORD done = 0;
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &done, NULL) != FALSE;
    }
    std::string bytes = InConsoleCodePage(text);
    return WriteBytes(reinterpret_cast<BlockFile>(handle), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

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

bool StandardStreamGiven(Stream stream)
{
    HANDLE handle = StreamHandle(stream);
    if (handle != NULL && handle != INVALID_HANDLE_VALUE) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

bool PutText(Stream stream, const std::string& text)
{
    return PutWide(stream, WideFromNarrow(text.c_str(), CP_UTF8));
}

bool IsTerminal(Stream stream)
{
    return IsConsole(StreamHandle(stream));
}

int TerminalColumns(Stream stream)
{
    // The console wraps its lines at the width of its buffer.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(StreamHandle(stream), &info)) return 0;
    return info.dwSize.X;
}

namespace {

bool aloneInConsole = false;

typedef BOOL(WINAPI* IsWindowVisibleFunction)(HWND);

// Asked of user32, loaded by its full path only for a console that is the
// program's alone: the run of every other start is spared its loading.
bool IsShown(HWND window)
{
    HMODULE user32 = LoadSystemLibrary("user32.dll");
    IsWindowVisibleFunction isVisible =
        user32 != NULL ? FindFunction<IsWindowVisibleFunction>(user32, "IsWindowVisible") : NULL;
    return isVisible != NULL && isVisible(window);
}

}  // namespace

void NoteOwnConsole()
{
    // Looked at when the program starts, as Explorer started it: a program
    // that attaches to the console later does not make it a shared one. A
    // console whose window is not shown is none of its own: Wine gives a
    // program started in a Unix terminal such a console, which no Windows
    // program shares, yet the terminal stays when the program ends.
    DWORD processes[2];
    HWND window = GetConsoleWindow();
    aloneInConsole = GetConsoleProcessList(processes, 2) == 1 && window != NULL && IsShown(window);
}

void HoldOwnConsole()
{
    if (!aloneInConsole) return;
    if (!IsTerminal(StandardInput) || !IsTerminal(StandardOutput) || !IsTerminal(StandardError)) return;
    PutText(StandardError, TEXT_OWN_CONSOLE);
    HANDLE input = StreamHandle(StandardInput);
    FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}
