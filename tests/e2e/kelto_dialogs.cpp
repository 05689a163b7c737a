// Finding, filling and dismissing the program's choosers, message boxes and About box.
#include "kelto_dialogs.h"

#include <commctrl.h>

#include "resource.h"
#include "wait_until.h"

namespace {

// Both kinds are dialogs of the standard class; the owner is left for the tests to check.
HWND FindDialog(const KeltoApp& app, bool chooser)
{
    for (HWND window : WindowsOfClass(app, "#32770")) {
        bool hasFileName = GetDlgItem(window, CHOOSER_FILE_NAME) != NULL;
        bool hasText = GetDlgItem(window, 0xFFFF) != NULL;
        // The file name field decides. A window that has it is a chooser whatever else it holds,
        // and a message box must have the text control without that field, so the two searches
        // never return the same window.
        if (chooser ? hasFileName : hasText && !hasFileName) return window;
    }
    return NULL;
}

struct OwnedQuery {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM parameter)
{
    OwnedQuery& query = *reinterpret_cast<OwnedQuery*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // Only a direct owner matches, so a message box over the main window is not taken for a
    // chooser's question.
    if (GetWindow(window, GW_OWNER) == query.owner && lstrcmpA(className, "#32770") == 0 &&
        GetDlgItem(window, 0xFFFF) != NULL && IsWindowVisible(window)) {
        query.found = window;
        // Stopping early makes EnumThreadWindows itself return FALSE, which is why BoxOwnedBy
        // reads the result from `found` and not from the return value.
        return FALSE;
    }
    return TRUE;
}

// A message box that `owner` has opened over itself, as a chooser asks its questions.
HWND BoxOwnedBy(HWND owner)
{
    OwnedQuery query = {owner, NULL};
    EnumThreadWindows(GetWindowThreadProcessId(owner, NULL), FindOwnedBox,
                      reinterpret_cast<LPARAM>(&query));
    return query.found;
}

bool SetFileNameText(HWND chooser, const std::string& path)
{
    DWORD_PTR ignored = 0;
    // WM_SETTEXT is one of the messages whose text Windows carries across processes, so a pointer
    // from this process works. The result says that the field answered in time, not that the
    // chooser likes the path.
    return SendMessageTimeoutA(GetDlgItem(chooser, CHOOSER_FILE_NAME), WM_SETTEXT, 0,
                               reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG,
                               WAIT_LIMIT_MS, &ignored) != 0;
}

bool PressAndWaitGone(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    // A dialog may be hidden before it is destroyed, and either one counts as gone.
    return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

BOOL CALLBACK FindListView(HWND window, LPARAM parameter)
{
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "SysListView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
}

// The number of entries in the chooser's file list; -1 while it shows no list.
int ListedItems(HWND chooser)
{
    HWND list = NULL;
    // EnumChildWindows also visits children of children, so the list is found however deep the
    // chooser nests it.
    EnumChildWindows(chooser, FindListView, reinterpret_cast<LPARAM>(&list));
    DWORD_PTR count = 0;
    if (list == NULL || !SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG,
                                             WAIT_LIMIT_MS, &count)) {
        // Kept apart from 0, the count of an empty folder, so that ShowFolder with `atLeast` 0
        // still waits for a list to exist.
        return -1;
    }
    return static_cast<int>(count);
}

}  // namespace

HWND OpenChooser(const KeltoApp& app, int buttonId)
{
    Press(app, buttonId);
    HWND chooser = NULL;
    WaitUntil([&] { return (chooser = FindDialog(app, true)) != NULL || !IsRunning(app); });
    return chooser;
}

// Two outcomes end the wait with true: the chooser goes away and `*complaint` stays NULL, or it
// opens a box over itself, which is handed back still open. False means that neither happened in
// time or the name could not be set.
bool OfferPath(HWND chooser, const std::string& path, HWND* complaint)
{
    *complaint = NULL;
    if (!SetFileNameText(chooser, path)) return false;
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
    return WaitUntil([&] {
        // The chooser is tested first, so a box is looked for only while its owner is still there.
        return !IsWindow(chooser) || !IsWindowVisible(chooser) ||
               (*complaint = BoxOwnedBy(chooser)) != NULL;
    });
}

bool AcceptChooser(HWND chooser, const std::string& path)
{
    HWND complaint = NULL;
    // A complaint gives false and leaves both the box and the chooser open.
    return OfferPath(chooser, path, &complaint) && complaint == NULL;
}

bool AcceptChooserReplacing(HWND chooser, const std::string& path)
{
    HWND question = NULL;
    // A chooser that closes without asking is a failure here, so this works only for a path that
    // the chooser takes for an existing file.
    if (!OfferPath(chooser, path, &question) || question == NULL) return false;
    if (!PressAndWaitGone(question, IDYES)) return false;
    // The question goes away before the chooser does, so the chooser needs a wait of its own.
    return WaitUntil([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); });
}

bool ShowFolder(HWND chooser, const std::string& folder, int atLeast)
{
    // A wildcard in place of a file name makes the chooser list that folder and stay open instead
    // of returning a choice.
    if (!SetFileNameText(chooser, folder + "\\*.*")) return false;
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
    if (!WaitUntil([&] { return IsWindowVisible(chooser) && ListedItems(chooser) >= atLeast; })) {
        return false;
    }
    // The entries drawn now, not at some later turn of the chooser's loop:
    // drawing them is what has the shell load what it needs for them.
    return RedrawWindow(chooser, NULL, NULL,
                        RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW) != FALSE;
}

bool CancelChooser(HWND chooser)
{
    return PressAndWaitGone(chooser, IDCANCEL);
}

bool Choose(const KeltoApp& app, int buttonId, int fieldId, const std::string& path,
            bool replacing)
{
    HWND chooser = OpenChooser(app, buttonId);
    if (chooser == NULL) return false;
    if (!(replacing ? AcceptChooserReplacing(chooser, path) : AcceptChooser(chooser, path))) {
        return false;
    }
    // The field is filled by the program after the chooser closes, hence the wait. The comparison
    // is exact, so `path` must be spelled just as the program will show it.
    return WaitUntil([&] { return ControlText(app, fieldId) == path; });
}

bool TakeMessageBox(const KeltoApp& app, SeenBox* box)
{
    HWND window = NULL;
    WaitUntil([&] { return (window = FindDialog(app, false)) != NULL || !IsRunning(app); });
    if (window == NULL) return false;
    // Everything about the box is read before OK is pressed, since its window is gone afterwards.
    box->caption = TextOf(window);
    box->text = TextOf(GetDlgItem(window, 0xFFFF));
    box->ownedByMainWindow = GetWindow(window, GW_OWNER) == app.main;
    box->mainWindowDisabled = !IsWindowEnabled(app.main);
    // Opened while the box is up, so that the handle is that thread's.
    DWORD threadId = GetWindowThreadProcessId(window, NULL);
    // The handle passes to the caller in `box`, and WorkerEndsWithoutAnotherBox closes it. For a
    // box of the interface thread none is opened, as that thread does not end with the run.
    if (threadId != app.process.dwThreadId) box->thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    return PressAndWaitGone(window, IDOK);
}

bool DismissBox(HWND box)
{
    return PressAndWaitGone(box, IDOK);
}

bool MessageBoxShown(const KeltoApp& app)
{
    return ShownMessageBox(app) != NULL;
}

HWND ShownMessageBox(const KeltoApp& app)
{
    // Looks once without waiting, so NULL means only that no box is up at this moment.
    return FindDialog(app, false);
}

bool WorkerEndsWithoutAnotherBox(const KeltoApp& app, SeenBox* box)
{
    if (box->thread == NULL) return false;
    // Call this after TakeMessageBox has seen the first box go, or that one would count as
    // another. A new box ends the wait early, because its thread could stay blocked in it until
    // someone answers.
    bool ended = WaitUntil([&] {
        return WaitForSingleObject(box->thread, 0) == WAIT_OBJECT_0 || FindDialog(app, false);
    });
    // Looked for again because the wait may have ended on the thread's exit, which says nothing of
    // boxes from other threads.
    bool anotherBox = FindDialog(app, false) != NULL;
    CloseHandle(box->thread);
    // The handle is used up whatever the result, so a second call with the same `box` returns
    // false.
    box->thread = NULL;
    return ended && !anotherBox;
}

HWND OpenAboutBox(const KeltoApp& app)
{
    Press(app, IDC_BTN_ABOUT);
    HWND box = NULL;
    WaitUntil([&] {
        // The About box has its own window class, so FindDialog, which searches the standard
        // dialog class, does not report it as a message box.
        std::vector<HWND> boxes = WindowsOfClass(app, "aboutdlg");
        box = boxes.empty() ? NULL : boxes[0];
        return box != NULL || !IsRunning(app);
    });
    return box;
}
