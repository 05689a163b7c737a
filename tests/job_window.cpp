// The test's stand-in for the main window and a watcher that reads and dismisses boxes.
#include "job_window.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "resource.h"
#include "window_handles.h"

namespace {

// A background thread lists the top-level windows about every 5 ms, records each visible message
// box of this process in seenBoxes and answers it with OK. The test's own thread meanwhile creates
// the window and pumps its messages. boxesLock guards seenBoxes, which both threads touch, and the
// atomic watching flag ends the loop. A started watcher has to be stopped and joined before
// another is assigned to it.
std::mutex boxesLock;
std::vector<SeenBox> seenBoxes;
std::atomic<bool> watching{false};
std::thread watcher;

std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

BOOL CALLBACK DismissIfBox(HWND window, LPARAM)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // Message boxes have the system dialog class "#32770". Returning TRUE here only skips this
    // window and lets the enumeration go on.
    if (process != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 ||
        !IsWindowVisible(window)) {
        return TRUE;
    }
    SeenBox box;
    box.caption = TextOf(window);
    // 0xFFFF is the id of the static control that holds a message box's text.
    box.text = TextOf(GetDlgItem(window, 0xFFFF));
    box.ownedByMainWindow = GetWindow(window, GW_OWNER) == mainWindow;
    {
        std::lock_guard<std::mutex> hold(boxesLock);
        seenBoxes.push_back(box);
    }
    // Sent, so the box is gone (or going) before it can be seen twice.
    SendMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void WatchBoxes()
{
    while (watching) {
        EnumWindows(DismissIfBox, 0);
        Sleep(5);
    }
}

}  // namespace

void CreateJobWindow()
{
    mainWindow = CreateWindowExA(0, "STATIC", "job test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 300, 120, NULL, NULL, GetModuleHandleA(NULL), NULL);
    CreateWindowExA(0, "BUTTON", "Старт !", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30,
                    mainWindow, reinterpret_cast<HMENU>(IDC_BTN_START), GetModuleHandleA(NULL), NULL);
}

void DestroyJobWindow()
{
    DestroyWindow(mainWindow);
    mainWindow = NULL;
}

std::string StartLabel()
{
    return TextOf(GetDlgItem(mainWindow, IDC_BTN_START));
}

bool PumpUntil(bool (*done)(), DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done != nullptr && done()) return true;
        // With no condition the timeout is the success. The unsigned difference survives a wrap of
        // the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (GetTickCount() - start >= timeoutMs) return done == nullptr;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil(nullptr, ms);
}

void StartBoxWatcher()
{
    TakeSeenBoxes();
    watching = true;
    watcher = std::thread(WatchBoxes);
}

void StopBoxWatcher()
{
    watching = false;
    if (watcher.joinable()) watcher.join();
}

std::vector<SeenBox> TakeSeenBoxes()
{
    std::lock_guard<std::mutex> hold(boxesLock);
    std::vector<SeenBox> taken;
    taken.swap(seenBoxes);
    return taken;
}
