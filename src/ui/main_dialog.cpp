// The main window: its buttons, the hand cursor over them, and closing the program.
#include "extraction_job.h"
#include "kelto_version.h"
#include "resource.h"
#include "ui.h"
#include "window_handles.h"

namespace {

// The five buttons are standard buttons and share one previous procedure.
WNDPROC savedButtonProc = NULL;

LRESULT CALLBACK HandButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorA(instance, "HAND"));
        return 0;
    }
    return CallWindowProcA(savedButtonProc, button, message, wParam, lParam);
}

void InitMainDialog(HWND window)
{
    mainWindow = window;
    CenterWindow(mainWindow);
    SetWindowTextA(mainWindow, PROGRAM_TITLE);
    const int buttons[] = {IDC_BTN_IMAGE, IDC_BTN_VIDEO, IDC_BTN_HELP, IDC_BTN_ABOUT, IDC_BTN_START};
    for (int id : buttons) {
        savedButtonProc = reinterpret_cast<WNDPROC>(SetWindowLongA(
            GetDlgItem(window, id), GWL_WNDPROC, reinterpret_cast<LONG>(HandButtonProc)));
    }
}

void OnCommand(int id)
{
    switch (id) {
    case IDC_BTN_IMAGE:
        ChooseImageFile();
        break;
    case IDC_BTN_VIDEO:
        ChooseVideoFile();
        break;
    case IDC_BTN_ABOUT:
        DialogBoxParamA(instance, "ABOUTDLG", mainWindow, AboutDialogProc, 0);
        break;
    case IDC_BTN_HELP:
        OpenHelpFile();
        break;
    case IDC_BTN_START:
        ToggleExtraction();
        break;
    default:
        // IDOK and IDCANCEL among them: Enter and Esc never close the window.
        break;
    }
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitMainDialog(window);
        return FALSE;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case MSG_WORKER_ENDED:
        OnWorkerEnded(static_cast<DWORD>(wParam));
        return TRUE;
    case WM_CLOSE:
        // Ends at once, also during a run; the output keeps what was written.
        EndDialog(window, 0);
        ExitProcess(0);
    }
    return FALSE;
}
