// A round: Start, answer times during the copy, Stop timed to the label and to the files' release, the output checked.
#include "probe_round.h"

#include <cstring>
#include <functional>

#include "e2e_paths.h"
#include "probe_clock.h"
#include "resource.h"
#include "texts.h"
#include "wait_until.h"

namespace {

const long long BLOCK = 2048;
// A send that takes this long counts as unanswered.
const UINT ANSWER_LIMIT_MS = 10000;

std::string StartButtonText(const KeltoApp& app)
{
    return ControlText(app, IDC_BTN_START);
}

bool StartButtonPushed(const KeltoApp& app)
{
    DWORD_PTR state = 0;
    SendMessageTimeoutA(GetDlgItem(app.main, IDC_BTN_START), BM_GETSTATE, 0, 0, SMTO_NORMAL,
                        WAIT_LIMIT_MS, &state);
    return (state & BST_PUSHED) != 0;
}

// Posted messages wait in the queue while the interface thread waits for the
// worker; a highlight posted right behind the Stop press shows when that wait is over.
void PostPushedState(const KeltoApp& app, bool pushed)
{
    PostMessageA(GetDlgItem(app.main, IDC_BTN_START), BM_SETSTATE, pushed ? TRUE : FALSE, 0);
}

// Sends WM_NULL to the main window until `untilMs`, timing each round trip.
void SampleAnswers(const KeltoApp& app, double untilMs, RoundFigures* figures)
{
    while (NowMs() < untilMs) {
        DWORD_PTR ignored = 0;
        double sent = NowMs();
        LRESULT answered = SendMessageTimeoutA(app.main, WM_NULL, 0, 0, SMTO_NORMAL,
                                               ANSWER_LIMIT_MS, &ignored);
        figures->answerMs.push_back(NowMs() - sent);
        if (!answered) figures->unanswered++;
    }
}

// Polls without pausing, so that the moment is seen to within one round trip.
bool PollUntil(const std::function<bool()>& condition, double since, double* elapsedMs)
{
    for (;;) {
        bool met = condition();
        double now = NowMs();
        if (met) {
            *elapsedMs = now - since;
            return true;
        }
        if (now - since > WAIT_LIMIT_MS) return false;
    }
}

bool ReadBlockAt(const std::string& path, long long offset, unsigned char* block)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD got = 0;
    bool ok = SetFilePointerEx(file, at, NULL, FILE_BEGIN) &&
              ReadFile(file, block, BLOCK, &got, NULL) && got == BLOCK;
    CloseHandle(file);
    return ok;
}

bool WriteOneBlock(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    unsigned char block[BLOCK] = {};
    DWORD put = 0;
    bool ok = WriteFile(file, block, BLOCK, &put, NULL) && put == BLOCK;
    return CloseHandle(file) && ok;
}

// The output must be the image's first blocks: whole blocks, fewer than the
// image holds, and its last block the image's block at the same place.
std::string CheckOutput(const std::string& image, const std::string& output, long long bytes)
{
    if (bytes <= 0) return "the output is empty after the Stop";
    if (bytes % BLOCK != 0) return "the output is not a whole number of blocks";
    if (bytes >= FileSize(image)) return "the copy had ended before the Stop";
    unsigned char fromImage[BLOCK];
    unsigned char fromOutput[BLOCK];
    if (!ReadBlockAt(image, bytes - BLOCK, fromImage) || !ReadBlockAt(output, bytes - BLOCK, fromOutput)) {
        return "the last block cannot be read back";
    }
    if (std::memcmp(fromImage, fromOutput, BLOCK) != 0) return "the output's last block differs from the image's";
    return "";
}

}  // namespace

RoundFigures RunRound(const KeltoApp& app, const std::string& image, const std::string& output,
                      double copyMs, bool overExisting)
{
    RoundFigures figures;
    // A fresh output each time: emptying a large file holds up Wine's server.
    DeleteFileA(output.c_str());
    if (FileExists(output)) {
        figures.problem = "the previous output cannot be removed";
        return figures;
    }
    if (overExisting && !WriteOneBlock(output)) {
        figures.problem = "the output to be replaced cannot be written";
        return figures;
    }

    Press(app, IDC_BTN_START);
    if (!WaitUntil([&] { return StartButtonText(app) == LABEL_STOP && FileSize(output) > BLOCK; })) {
        figures.problem = "the copy did not start";
        return figures;
    }
    SampleAnswers(app, NowMs() + copyMs, &figures);
    if (StartButtonText(app) != LABEL_STOP) {
        figures.problem = "the copy had ended before the Stop";
        return figures;
    }

    double pressed = NowMs();
    Press(app, IDC_BTN_START);
    PostPushedState(app, true);
    if (!PollUntil([&] { return StartButtonText(app) == LABEL_START; }, pressed, &figures.stopMs)) {
        figures.problem = "the label did not come back after the Stop";
        return figures;
    }
    // The job opens both files without sharing: they are free once it has closed them.
    if (!PollUntil([&] { return FileIsFree(image) && FileIsFree(output); }, pressed,
                   &figures.releaseMs)) {
        figures.problem = "the files are still held after the Stop";
        return figures;
    }
    if (!PollUntil([&] { return StartButtonPushed(app); }, pressed, &figures.inputMs)) {
        figures.problem = "the window takes no input after the Stop";
        return figures;
    }
    PostPushedState(app, false);
    if (!WaitUntil([&] { return !StartButtonPushed(app); })) {
        figures.problem = "the start button stays pushed";
        return figures;
    }
    figures.outputBytes = FileSize(output);
    figures.problem = CheckOutput(image, output, figures.outputBytes);
    return figures;
}
