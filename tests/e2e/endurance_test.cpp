// One program through hundreds of Start/Stop cycles at random moments, a hundred About boxes and ten extractions.
#include <algorithm>
#include <cstdio>
#include <random>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"
#include "work_files.h"

namespace {

const unsigned SEED = 20261222;
const int CYCLES = 300;
const int ABOUT_BOXES = 100;
const int EXTRACTIONS = 10;

// The count moves by a handle or two as the platform's own threads and the
// sounds come and go (61 to 64 around a warmed-up 63 under Wine 8.0); a leak
// of one handle per cycle, box or run goes far beyond this.
const DWORD HANDLE_MARGIN = 4;

const std::uint64_t MIB = std::uint64_t(1) << 20;

class Endurance : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = WorkPath("endurance");
        RemoveTree(folder);
        ASSERT_TRUE(MakeFolders(folder));
        // Cycles: 2 MiB of zeros to search, then a marker and 1 GiB more, a
        // sparse file that costs no disk and takes seconds to copy, so that
        // every Stop comes before the run's end: some in the search, most in the copy.
        longImage = folder + "\\long.nrg";
        longMarkerAt = 2 * MIB;
        const std::vector<unsigned char> marker = BuildImage("M");
        WriteSparseFile(longImage, longMarkerAt + 1024 * MIB, {{longMarkerAt, marker}});
        // Extractions: 8 MiB of varied blocks, the video from the third on.
        shortImage = folder + "\\short.nrg";
        shortMarkerAt = 2 * 2048;
        WriteWholeFile(shortImage, BuildImage("..M" + std::string(4 * 1024 - 3, '.'), 1000));
        output = folder + "\\video.vob";
        ASSERT_TRUE(StartKelto(app, keltoPath, folder));
    }
    void TearDown() override
    {
        EndKelto(app);
        if (!HasFailure()) RemoveTree(folder);
    }

    // One Start and one Stop, `delayMs` apart; 0 posts both presses at once.
    void StartAndStop(DWORD delayMs)
    {
        DeleteFileA(output.c_str());
        Press(app, IDC_BTN_START);
        if (delayMs > 0) {
            ASSERT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == STOP_LABEL; }));
            Sleep(delayMs);
        }
        Press(app, IDC_BTN_START);
        // The output is made anew by each run, so once it is there and free the Stop is done.
        ASSERT_TRUE(WaitForRunToEnd(app, output, longImage));
    }

    void OpenAndCloseAboutBox(DWORD delayMs)
    {
        HWND box = OpenAboutBox(app);
        ASSERT_NE(nullptr, box);
        Sleep(delayMs);
        PostMessageA(box, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) && IsWindowEnabled(app.main); }));
    }

    void ExtractToTheEnd()
    {
        DeleteFileA(output.c_str());
        Press(app, IDC_BTN_START);
        ASSERT_TRUE(WaitForRunToEnd(app, output, shortImage));
    }

    std::string folder;
    std::string longImage;
    std::string shortImage;
    std::string output;
    std::uint64_t longMarkerAt = 0;
    std::uint64_t shortMarkerAt = 0;
    KeltoApp app;
};

// Whole blocks from the image's marker on, as many as were copied.
bool IsWholeBlocksOfVideo(const std::string& output, const std::string& image, std::uint64_t markerAt)
{
    long long size = FileSize(output);
    return size >= 0 && size % 2048 == 0 && SameBytes(image, markerAt, output, size);
}

void Report(const char* phase, DWORD startTick, DWORD handles)
{
    std::printf("%-12s %6lu ms, %lu handles afterwards\n", phase,
                static_cast<unsigned long>(GetTickCount() - startTick), static_cast<unsigned long>(handles));
    std::fflush(stdout);
}

TEST_F(Endurance, NoHangCrashOrLeak)
{
    std::printf("seed %u\n", SEED);
    std::mt19937 random(SEED);
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, output));

    // Whatever the platform opens at the first run, sound and box is open before the count.
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, longImage));
    StartAndStop(5);
    OpenAndCloseAboutBox(5);
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, shortImage));
    ExtractToTheEnd();
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, longImage));
    const DWORD handlesBefore = HandleCount(app);
    ASSERT_NE(0u, handlesBefore);
    std::printf("%-12s %lu handles\n", "warmed up", static_cast<unsigned long>(handlesBefore));
    const DWORD startTick = GetTickCount();

    DWORD phaseTick = GetTickCount();
    int stoppedInTheSearch = 0;
    long long longest = 0;
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_NO_FATAL_FAILURE(StartAndStop(random() % 26));
        ASSERT_TRUE(IsWholeBlocksOfVideo(output, longImage, longMarkerAt))
            << FileSize(output) << " bytes, not a beginning of the video";
        if (FileSize(output) == 0) ++stoppedInTheSearch;
        longest = std::max(longest, FileSize(output));
    }
    DWORD handles = HandleCount(app);
    Report("cycles", phaseTick, handles);
    std::printf("%-12s %d stopped in the search, the longest output %lld bytes\n", "", stoppedInTheSearch, longest);
    EXPECT_LE(handles, handlesBefore + HANDLE_MARGIN) << "after " << CYCLES << " cycles";

    phaseTick = GetTickCount();
    for (int box = 0; box < ABOUT_BOXES; ++box) {
        SCOPED_TRACE(box);
        ASSERT_NO_FATAL_FAILURE(OpenAndCloseAboutBox(random() % 11));
    }
    handles = HandleCount(app);
    Report("about boxes", phaseTick, handles);
    EXPECT_LE(handles, handlesBefore + HANDLE_MARGIN) << "after " << ABOUT_BOXES << " About boxes";

    phaseTick = GetTickCount();
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, shortImage));
    const std::uint64_t video = FileSize(shortImage) - shortMarkerAt;
    for (int run = 0; run < EXTRACTIONS; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(ExtractToTheEnd());
        ASSERT_EQ(static_cast<long long>(video), FileSize(output));
        ASSERT_TRUE(SameBytes(shortImage, shortMarkerAt, output, video));
    }
    handles = HandleCount(app);
    Report("extractions", phaseTick, handles);
    EXPECT_LE(handles, handlesBefore + HANDLE_MARGIN) << "after " << EXTRACTIONS << " extractions";
    Report("all", startTick, handles);

    ASSERT_TRUE(IsRunning(app));
    EXPECT_FALSE(MessageBoxShown(app)) << "a stop or a run is no error";
    EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    PostMessageA(app.main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(app, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
