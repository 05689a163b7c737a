// The standard streams on Windows. A console gets UTF-16 through WriteConsoleW,
// which shows Russian whatever the console's code page; a file or a pipe gets
// UTF-8, the same bytes as the POSIX build writes.
#include "console.h"

#include <windows.h>

#include <string>

#include "block_io.h"
#include "wide_text_win32.h"

namespace {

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
    std::string bytes = NarrowFromWide(text.c_str(), CP_UTF8);
    return WriteBlock(reinterpret_cast<BlockFile>(handle), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

bool PutLiteral(Stream stream, const char* literal)
{
    return PutWide(stream, WideFromNarrow(literal, BUILD_CODE_PAGE));
}

bool PutRuntimeText(Stream stream, const char* text)
{
    return PutWide(stream, WideFromNarrow(text, CP_UTF8));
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
