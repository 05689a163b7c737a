// The choosers, message boxes and About box that the program opens over its main window.
#pragma once

#include <string>

#include "kelto_app.h"

// The file name box of an explorer-style chooser.
const int CHOOSER_FILE_NAME = 0x47C;

// Presses `buttonId` (the image or the output button) and waits for its chooser.
HWND OpenChooser(const KeltoApp& app, int buttonId);

// Types `path` into the chooser's file name box and presses OK, then waits
// until the chooser has closed (*complaint NULL) or shows a message box of
// its own over itself (*complaint that box). False when neither happens.
bool OfferPath(HWND chooser, const std::string& path, HWND* complaint);

// Types `path` into the chooser's file name box and presses OK; true once
// the chooser is gone, false when it complains instead (its box left showing).
bool AcceptChooser(HWND chooser, const std::string& path);

// As AcceptChooser, for a file that exists: the save chooser asks whether
// to replace it, and the question is answered Yes.
bool AcceptChooserReplacing(HWND chooser, const std::string& path);

// Has the chooser list everything in `folder` ("FOLDER\\*.*" typed and OK
// pressed, as a user asks to see all files) and waits until its list shows
// at least `atLeast` items; false when it does not.
bool ShowFolder(HWND chooser, const std::string& folder, int atLeast);

// Presses Cancel; true once the chooser is gone.
bool CancelChooser(HWND chooser);

// Both steps: the chooser behind `buttonId` accepts `path`, and the field
// shows it; `replacing` answers the save chooser's question about an existing file.
bool Choose(const KeltoApp& app, int buttonId, int fieldId, const std::string& path,
            bool replacing = false);

struct SeenBox {
    std::string caption;
    std::string text;
    bool ownedByMainWindow = false;
    bool mainWindowDisabled = false;
    HANDLE thread = NULL;  // the thread that showed it, when not the interface thread
};

// Waits for a message box of the program, reads it and dismisses it with OK.
bool TakeMessageBox(const KeltoApp& app, SeenBox* box);

// Presses OK on a message box; true once it is gone.
bool DismissBox(HWND box);

// Whether a message box of the program is showing now; no waiting.
bool MessageBoxShown(const KeltoApp& app);

// The message box of the program that is showing now; NULL when none is.
HWND ShownMessageBox(const KeltoApp& app);

// After a box that a worker showed: true once that worker has ended with no
// further box. Releases box->thread.
bool WorkerEndsWithoutAnotherBox(const KeltoApp& app, SeenBox* box);

// Presses the About button and waits for the box.
HWND OpenAboutBox(const KeltoApp& app);
