// The window on storage that fails as a scratched disc or a dead share does,
// through a FUSE mirror whose reads fail, end early or hang on cue.
#include <cstdio>

#include "failing_storage.h"
#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"
#include "work_files.h"

namespace {

class FailingStorage : public KeltoTest {
protected:
    void SetUp() override
    {
        std::string why;
        if (!FailingMirrorAvailable(&why)) GTEST_SKIP() << why;
        KeltoTest::SetUp();
    }
};

// About 1.2 MiB, the video from block 3.
const std::string LAYOUT = "...M" + std::string(600, '.');
const std::uint64_t MARKER_AT = 3 * 2048;

struct DamageRow {
    const char* name;
    const char* faults;       // the rules for disc.nrg
    std::uint64_t keptUpTo;   // the output: the image from the marker up to here
};

const DamageRow kDamage[] = {
    // A drive gives what it can read, then fails: the blocks before the scratch stay.
    {"scratch", R"({"fail_from": 1000000})", 1000000 / 2048 * 2048},
    // Reads that deliver nothing before the image's end: a failure, not the end.
    {"early_end", R"({"end_at": 700000})", 700000 / 2048 * 2048},
};

class Damage : public FailingStorage, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(Damage, TheReadErrorBoxAndTheBlocksBeforeIt)
{
    const DamageRow& row = GetParam();
    const std::vector<unsigned char> image = BuildImage(LAYOUT, 500);
    WriteWholeFile(BackingPath("disc.nrg"), image);
    ASSERT_TRUE(WriteMirrorRules(std::string(R"({"disc.nrg": )") + row.faults + "}"));
    const std::string imagePath = MirroredPath("disc.nrg");
    const std::string videoPath = WorkPath(std::string(row.name) + ".vob");
    std::remove(videoPath.c_str());

    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));
    Press(app, IDC_BTN_START);
    SeenBox box;
    ASSERT_TRUE(TakeMessageBox(app, &box)) << "no box, and so no word of the failure";
    EXPECT_EQ(MSG_READ_FAILED, box.text);
    EXPECT_EQ(TITLE, box.caption);
    EXPECT_TRUE(WorkerEndsWithoutAnotherBox(app, &box));
    ASSERT_TRUE(WaitForRunToEnd(app, videoPath));
    std::vector<unsigned char> expected(image.begin() + MARKER_AT, image.begin() + row.keptUpTo);
    EXPECT_TRUE(expected == ReadWholeFile(videoPath)) << "the output must be every whole block before the fault";
    std::remove(videoPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, Damage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

// A read that hangs, as on a dead share or at a drive's bad sector, in the
// copy: the marker is block 3, the read of 600 KiB on never returns while
// the rules keep it hanging.
const std::uint64_t HANG_AT = 600 * 1024;

// Chooses the hanging image and an output, presses Start, and waits until
// the worker's read hangs.
::testing::AssertionResult StartIntoAHang(const KeltoApp& app, int hangSeconds, std::string* videoPath)
{
    WriteWholeFile(BackingPath("hang.nrg"), BuildImage(LAYOUT, 500));
    WriteMirrorRules(R"({"hang.nrg": {"hang_at": )" + std::to_string(HANG_AT) + R"(, "hang_seconds": )" +
                     std::to_string(hangSeconds) + "}}");
    *videoPath = WorkPath("hang.vob");
    std::remove(videoPath->c_str());
    if (!Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, MirroredPath("hang.nrg"))) {
        return ::testing::AssertionFailure() << "the image chooser";
    }
    if (!Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, *videoPath)) {
        return ::testing::AssertionFailure() << "the output chooser";
    }
    Press(app, IDC_BTN_START);
    if (!WaitUntil([] { return HangBegun("hang.nrg"); })) {
        return ::testing::AssertionFailure() << "the read never hung";
    }
    return ::testing::AssertionSuccess();
}

// What the stopped run left: whole blocks of the video, none from past the hang.
void ExpectWholeBlocksBeforeTheHang(const std::string& videoPath)
{
    const std::vector<unsigned char> image = BuildImage(LAYOUT, 500);
    const std::vector<unsigned char> left = ReadWholeFile(videoPath);
    EXPECT_EQ(0u, left.size() % 2048);
    EXPECT_LE(left.size(), HANG_AT - MARKER_AT);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), image.begin() + MARKER_AT)) << "not the video's own blocks";
}

TEST_F(FailingStorage, StopDuringAHungReadAnswersAtOnceAndACloseEndsTheProgram)
{
    std::string videoPath;
    ASSERT_TRUE(StartIntoAHang(app, 120, &videoPath));
    Press(app, IDC_BTN_START);
    // Back in its loop long before the read returns: the label, posted input.
    EXPECT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == START_LABEL; }, 5000));
    EXPECT_TRUE(TakesPostedInput(app));
    // A press meanwhile is kept, and says so: the stopped worker still holds
    // the job's files, and the run starts once it has ended. A second press
    // gives that up. The window goes on answering.
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(TakesPostedInput(app));
    EXPECT_EQ(STOP_LABEL, ControlText(app, IDC_BTN_START));
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(TakesPostedInput(app));
    EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    EXPECT_FALSE(MessageBoxShown(app));
    // The About box opens and closes as ever.
    HWND about = OpenAboutBox(app);
    ASSERT_NE(nullptr, about);
    PostMessageA(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about) && IsWindowEnabled(app.main); }, 5000));
    // A close ends the program at once, the read still hanging.
    PostMessageA(app.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(app.process.hProcess, 10000)) << "the close waited for the read";
    DWORD exitCode = 1;
    EXPECT_TRUE(GetExitCodeProcess(app.process.hProcess, &exitCode));
    EXPECT_EQ(0u, exitCode);
    ExpectWholeBlocksBeforeTheHang(videoPath);
    WriteMirrorRules("{}");
}

TEST_F(FailingStorage, AStoppedWorkerEndsByItselfAndTheNextRunStartsAfresh)
{
    std::string videoPath;
    ASSERT_TRUE(StartIntoAHang(app, 3, &videoPath));
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == START_LABEL; }, 5000));
    EXPECT_TRUE(TakesPostedInput(app));
    // The read returns, the worker sees the stop, writes nothing more and
    // closes both files; no box, no sound's word.
    ASSERT_TRUE(WaitUntil([&] { return FileIsFree(videoPath); }));
    EXPECT_FALSE(MessageBoxShown(app));
    ExpectWholeBlocksBeforeTheHang(videoPath);
    // The next press is a whole new run.
    WriteMirrorRules("{}");
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == STOP_LABEL; }));
    ASSERT_TRUE(WaitForRunToEnd(app, videoPath));
    EXPECT_TRUE(TailFrom(BuildImage(LAYOUT, 500), MARKER_AT) == ReadWholeFile(videoPath));
}

TEST_F(FailingStorage, APressWhileAStoppedWorkerHangsStartsTheRunOnceItHasEnded)
{
    std::string videoPath;
    ASSERT_TRUE(StartIntoAHang(app, 3, &videoPath));
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == START_LABEL; }, 5000));
    // The read still hangs: the press is kept, the label tells it.
    WriteMirrorRules("{}");
    Press(app, IDC_BTN_START);
    EXPECT_TRUE(TakesPostedInput(app));
    EXPECT_EQ(STOP_LABEL, ControlText(app, IDC_BTN_START));
    // The read returns, the stopped worker ends, and the kept press's run
    // goes to the end by itself, the mirror's hang gone for the new open.
    ASSERT_TRUE(WaitForRunToEnd(app, videoPath));
    EXPECT_TRUE(TailFrom(BuildImage(LAYOUT, 500), MARKER_AT) == ReadWholeFile(videoPath));
    EXPECT_FALSE(MessageBoxShown(app));
}

// Whether `upper` lies above `lower` among the top-level windows.
bool IsAbove(HWND upper, HWND lower)
{
    for (HWND window = GetTopWindow(NULL); window != NULL; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == upper) return true;
        if (window == lower) return false;
    }
    return false;
}

TEST_F(FailingStorage, APressWhileTheWorkersBoxIsUpBringsTheBoxForward)
{
    // A search that hangs a moment and then finds no video; meanwhile a
    // chooser is open, over which the worker's box appears, and the chooser
    // then closes, which gives the main window its input back.
    WriteWholeFile(BackingPath("novideo.nrg"), BuildImage(std::string(300, '.')));
    WriteMirrorRules(R"({"novideo.nrg": {"hang_at": 300000, "hang_seconds": 2}})");
    const std::string videoPath = WorkPath("novideo.vob");
    std::remove(videoPath.c_str());
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, MirroredPath("novideo.nrg")));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));
    Press(app, IDC_BTN_START);
    ASSERT_TRUE(WaitUntil([] { return HangBegun("novideo.nrg"); }));
    HWND chooser = OpenChooser(app, IDC_BTN_VIDEO);
    ASSERT_NE(nullptr, chooser);
    HWND box = NULL;
    ASSERT_TRUE(WaitUntil([&] { return (box = ShownMessageBox(app)) != NULL; })) << "no box from the worker";
    ASSERT_TRUE(AcceptChooser(chooser, videoPath));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.main); }));

    Press(app, IDC_BTN_START);
    EXPECT_TRUE(TakesPostedInput(app)) << "the press waits for the worker's box";
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the press did away with the box";
    EXPECT_FALSE(IsWindowEnabled(app.main)) << "the box is up, but its owner takes input";
    EXPECT_TRUE(IsAbove(box, app.main)) << "the box is not brought to the front";
    EXPECT_EQ(MSG_NO_VIDEO_FOUND, TextOf(GetDlgItem(box, 0xFFFF)));

    // Dismissed, the worker ends; the empty output went with it, and the next press starts.
    HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(box, NULL));
    ASSERT_NE(nullptr, worker);
    ASSERT_TRUE(DismissBox(box));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, WAIT_LIMIT_MS));
    CloseHandle(worker);
    EXPECT_TRUE(IsWindowEnabled(app.main));
    EXPECT_FALSE(FileExists(videoPath));
    WriteMirrorRules("{}");
    Press(app, IDC_BTN_START);
    SeenBox again;
    ASSERT_TRUE(TakeMessageBox(app, &again));
    EXPECT_EQ(MSG_NO_VIDEO_FOUND, again.text);
}

// The image chosen as the output by a second road to its folder.
class SecondRoad : public KeltoTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!FolderAliasAvailable(&why)) GTEST_SKIP() << why;
        KeltoTest::SetUp();
    }
};

TEST_P(SecondRoad, TheImageIsNeverTheOutput)
{
    const std::string road = GetParam();
    const std::string imagePath = AliasedFolder() + "\\Disc.nrg";
    const std::string outputPath = (road == "mirror" ? FolderMirror() : FolderMirrorDrive()) + "\\Disc.nrg";
    WriteWholeFile(imagePath, BuildImage(LAYOUT, 500));
    const std::uint64_t sum = FileChecksum(imagePath);

    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, outputPath, true));
    Press(app, IDC_BTN_START);
    SeenBox box;
    ASSERT_TRUE(TakeMessageBox(app, &box));
    EXPECT_EQ(MSG_WRITE_OPEN_FAILED, box.text);
    EXPECT_TRUE(WorkerEndsWithoutAnotherBox(app, &box));
    ASSERT_TRUE(WaitForRunToEnd(app, imagePath));
    EXPECT_EQ(sum, FileChecksum(imagePath)) << "the image changed";
    std::remove(imagePath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Roads, SecondRoad, ::testing::Values("mirror", "drive_letter"));

}  // namespace
