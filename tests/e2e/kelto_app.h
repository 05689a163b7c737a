// The program under test as a process with a main window, used through messages as a user's clicks would be.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct KeltoApp {
    PROCESS_INFORMATION process = {};
    HWND main = NULL;
};

// Starts `exe` in `folder` and waits for its main window.
bool StartKelto(KeltoApp& app, const std::string& exe, const std::string& folder);

// Ends the program if it still runs: WM_CLOSE first, then by force. Releases the handles.
void EndKelto(KeltoApp& app);

bool IsRunning(const KeltoApp& app);

// Waits for the process to end; false if it does not.
bool WaitForExit(const KeltoApp& app, DWORD* exitCode);

// The number of handles open in the program's process; 0 when it cannot be read.
// (handle_count.cpp)
DWORD HandleCount(const KeltoApp& app);

// The full paths of the modules loaded in the program's process, its own
// executable among them; empty when they cannot be read. (loaded_modules.cpp)
std::vector<std::string> LoadedModules(const KeltoApp& app);

// The visible top-level windows of the program's process with this class.
std::vector<HWND> WindowsOfClass(const KeltoApp& app, const char* className);

// A window's text, asked of its own thread, in the ANSI code page.
std::string TextOf(HWND window);

std::string ControlText(const KeltoApp& app, int id);

// A click on a button of the main window as the button reports it, posted
// because the command may open a modal window.
void Press(const KeltoApp& app, int id);

// Whether the interface thread is back in its message loop, taking posted
// messages: a BM_SETSTATE posted to the start button takes effect within
// `timeoutMs`. A thread in a wait that handles only sent messages answers
// sends, so only a posted probe tells.
bool TakesPostedInput(const KeltoApp& app, DWORD timeoutMs = 5000);

// A key press and release posted to `window`, as the keyboard would deliver it.
void PostKey(HWND window, UINT key);

// The window that has the focus in the program's interface thread.
HWND FocusOf(const KeltoApp& app);

// Whether `rect` lies where CenterWindow puts a window of its size on this screen.
bool IsCentredOnScreen(const RECT& rect);
