// Starting, ending and reading the program's process and main window from outside.
#include "kelto_app.h"

#include "resource.h"
#include "wait_until.h"

namespace {

struct ClassQuery {
    DWORD processId;
    const char* className;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectIfMatching(HWND window, LPARAM parameter)
{
    // The LPARAM is the address of the ClassQuery on WindowsOfClass's stack, valid here because
    // EnumWindows returns only after its last callback.
    const ClassQuery& query = *reinterpret_cast<const ClassQuery*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // The class name is compared without regard to case, and a hidden window does not count, so a
    // caller that polls finds a window only once it is shown.
    if (processId == query.processId && lstrcmpiA(className, query.className) == 0 &&
        IsWindowVisible(window)) {
        query.found->push_back(window);
    }
    return TRUE;
}

}  // namespace

bool StartKelto(KeltoApp& app, const std::string& exe, const std::string& folder)
{
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // CreateProcessA takes the command line through a non-const pointer, hence the string's own
    // buffer. The quotes keep a path with spaces in one argument.
    if (!CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(),
                        &startup, &app.process)) {
        return false;
    }
    // The wait also ends when the process does, so a program that dies at once is not waited for
    // to the limit. On that false return the process handles stay in `app`, for EndKelto to
    // release.
    WaitUntil([&] {
        std::vector<HWND> mains = WindowsOfClass(app, "microdlg");
        app.main = mains.empty() ? NULL : mains[0];
        return app.main != NULL || !IsRunning(app);
    });
    return app.main != NULL;
}

void EndKelto(KeltoApp& app)
{
    if (app.process.hProcess == NULL) return;
    if (IsRunning(app) && app.main != NULL) {
        PostMessageA(app.main, WM_CLOSE, 0, 0);
        WaitForSingleObject(app.process.hProcess, WAIT_LIMIT_MS);
    }
    // Reached with the program alive when it ignored WM_CLOSE or never showed a main window.
    if (IsRunning(app)) {
        TerminateProcess(app.process.hProcess, 1);
        WaitForSingleObject(app.process.hProcess, WAIT_LIMIT_MS);
    }
    CloseHandle(app.process.hThread);
    CloseHandle(app.process.hProcess);
    // With the handles cleared, a second call returns at the top instead of closing them twice.
    app = KeltoApp();
}

bool IsRunning(const KeltoApp& app)
{
    // A zero timeout only polls. A null handle makes the wait fail, which reads as not running.
    return WaitForSingleObject(app.process.hProcess, 0) == WAIT_TIMEOUT;
}

bool WaitForExit(const KeltoApp& app, DWORD* exitCode)
{
    if (WaitForSingleObject(app.process.hProcess, WAIT_LIMIT_MS) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(app.process.hProcess, exitCode) != FALSE;
}

std::vector<HWND> WindowsOfClass(const KeltoApp& app, const char* className)
{
    std::vector<HWND> found;
    ClassQuery query = {app.process.dwProcessId, className, &found};
    EnumWindows(CollectIfMatching, reinterpret_cast<LPARAM>(&query));
    return found;
}

std::string TextOf(HWND window)
{
    char text[1024] = "";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, WAIT_LIMIT_MS, &copied)) {
        return "<no answer>";
    }
    // Text beyond 1023 characters is cut off, and the length is clamped so that the string never
    // reads past the buffer.
    return std::string(text, copied < sizeof text ? copied : sizeof text - 1);
}

std::string ControlText(const KeltoApp& app, int id)
{
    return TextOf(GetDlgItem(app.main, id));
}

void Press(const KeltoApp& app, int id)
{
    PostMessageA(app.main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(app.main, id)));
}

bool TakesPostedInput(const KeltoApp& app, DWORD timeoutMs)
{
    HWND button = GetDlgItem(app.main, IDC_BTN_START);
    auto pushed = [&] {
        DWORD_PTR state = 0;
        return SendMessageTimeoutA(button, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &state) &&
               (state & BST_PUSHED) != 0;
    };
    PostMessageA(button, BM_SETSTATE, TRUE, 0);
    bool taken = WaitUntil(pushed, timeoutMs);
    // Posted even when the probe failed, so that the button is not left looking pushed. Each of
    // the two waits has its own `timeoutMs`.
    PostMessageA(button, BM_SETSTATE, FALSE, 0);
    return taken && WaitUntil([&] { return !pushed(); }, timeoutMs);
}

void PostKey(HWND window, UINT key)
{
    UINT scanCode = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    // Bits 0-15 hold the repeat count and bits 16-23 the scan code; a release also sets bits 30
    // and 31. Enter, with scan code 0x1C, gives 0x001C0001 down and 0xC01C0001 up.
    PostMessageA(window, WM_KEYDOWN, key, 1 | (scanCode << 16));
    PostMessageA(window, WM_KEYUP, key, 1 | (scanCode << 16) | (3u << 30));
}

HWND FocusOf(const KeltoApp& app)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(app.process.dwThreadId, &info)) return NULL;
    return info.hwndFocus;
}

bool IsCentredOnScreen(const RECT& rect)
{
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Each half is rounded down separately: a 301-wide window on a 1024-wide screen must start at
    // 512 - 150 = 362, where halving the difference would give 361.
    return rect.left == GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2 &&
           rect.top == GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
}
