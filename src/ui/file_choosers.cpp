// The open and save choosers that set the job's image and output paths.
#include <windows.h>
#include <commdlg.h>

#include "extraction_job.h"
#include "resource.h"
#include "ui.h"
#include "window_handles.h"

namespace {

// The layout without the trailing reserved fields and FlagsEx.
const DWORD OPENFILENAME_V4_SIZE = 76;

const char IMAGE_FILTER[] = "Файлы образов Nero (*.nrg)\0*.nrg\0Все файлы (*.*)\0*.*\0";
const char VIDEO_FILTER[] = "Видео файл DVD (*.vob)\0*.vob\0Все файлы (*.*)\0*.*\0";

// Runs a chooser into a scratch buffer, so that a cancel leaves the chosen
// path and its field as they were.
void ChooseFile(BOOL(WINAPI* chooser)(LPOPENFILENAMEA), const char* filter, DWORD flags,
                const char* defaultExtension, char* path, int fieldId)
{
    char chosen[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_V4_SIZE;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = flags;
    ofn.lpstrDefExt = defaultExtension;
    if (!chooser(&ofn)) return;
    lstrcpynA(path, chosen, MAX_PATH);
    SetDlgItemTextA(mainWindow, fieldId, path);
}

}  // namespace

void ChooseImageFile()
{
    ChooseFile(GetOpenFileNameA, IMAGE_FILTER, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
               "nrg", job.imagePath, IDC_EDIT_IMAGE);
}

void ChooseVideoFile()
{
    ChooseFile(GetSaveFileNameA, VIDEO_FILTER, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
               "vob", job.videoPath, IDC_EDIT_VIDEO);
}
