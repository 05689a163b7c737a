// The main window as it opens, keys that must not close it, and closing it, also during a run.
#include <algorithm>
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"

namespace {

using WindowTest = KeltoTest;

TEST_F(WindowTest, OpensCentredAndIdle)
{
    RECT rect;
    ASSERT_TRUE(GetWindowRect(app.main, &rect));
    EXPECT_TRUE(IsCentredOnScreen(rect)) << rect.left << "," << rect.top;
    EXPECT_EQ(TITLE, TextOf(app.main));
    EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    EXPECT_EQ("", ControlText(app, IDC_EDIT_IMAGE));
    EXPECT_EQ("", ControlText(app, IDC_EDIT_VIDEO));
}

TEST_F(WindowTest, EscAndEnterDoNotCloseIt)
{
    // With the focus in a field neither key presses a button: the dialog
    // manager turns them into IDCANCEL and IDOK, which are sent here as well.
    HWND field = GetDlgItem(app.main, IDC_EDIT_IMAGE);
    PostMessageA(app.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    PostKey(field, VK_ESCAPE);
    PostKey(field, VK_RETURN);
    PostMessageA(app.main, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(app.main, WM_COMMAND, IDOK, 0);
    // Posted after the keys, so its box shows that they have been handled.
    Press(app, IDC_BTN_START);

    SeenBox box;
    ASSERT_TRUE(TakeMessageBox(app, &box));
    EXPECT_EQ(MSG_FILES_MISSING, box.text);
    EXPECT_TRUE(IsRunning(app));
    EXPECT_TRUE(IsWindow(app.main) && IsWindowVisible(app.main));
}

TEST_F(WindowTest, CloseEndsTheProcessWithExitCodeZero)
{
    PostMessageA(app.main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(app, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

TEST_F(WindowTest, CloseDuringARunEndsItAndKeepsAPrefix)
{
    // 64 MiB from a marker at the start, so that the close comes in the middle of the copy.
    const std::vector<unsigned char> image = BuildImage("M" + std::string(32 * 1024 - 1, '.'));
    const std::string imagePath = WorkPath("closed.nrg");
    const std::string videoPath = WorkPath("closed.vob");
    WriteWholeFile(imagePath, image);
    std::remove(videoPath.c_str());
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));

    Press(app, IDC_BTN_START);
    ASSERT_TRUE(WaitUntil([&] { return FileSize(videoPath) > 0; }));
    PostMessageA(app.main, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(app, &exitCode));
    EXPECT_EQ(0u, exitCode);

    std::vector<unsigned char> output = ReadWholeFile(videoPath);
    EXPECT_FALSE(output.empty());
    EXPECT_TRUE(output.size() <= image.size() && std::equal(output.begin(), output.end(), image.begin()))
        << "the output must be a prefix of the image";
    std::remove(imagePath.c_str());
    std::remove(videoPath.c_str());
}

}  // namespace
