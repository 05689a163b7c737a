// Start when the job cannot run: which box shows, over which window, and that the job is Idle after it.
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"

namespace {

struct BoxCase {
    const char* name;
    bool chooseImage;
    bool chooseOutput;
    const char* imageLayout;  // NULL: the image is deleted once chosen
    const char* message;
};

// Failures name the case rather than its bytes.
void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.name;
}

const BoxCase kBoxCases[] = {
    {"no_paths", false, false, "M..", MSG_FILES_MISSING},
    {"image_only", true, false, "M..", MSG_FILES_MISSING},
    {"output_only", false, true, "M..", MSG_FILES_MISSING},
    {"image_gone_after_choosing", true, true, NULL, MSG_READ_OPEN_FAILED},
    {"no_video_in_the_image", true, true, "o.o.", MSG_NO_VIDEO_FOUND},
};

class StartBox : public KeltoTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(StartBox, OneBoxEachPressAndIdleAfterIt)
{
    const BoxCase& c = GetParam();
    const std::string imagePath = WorkPath(std::string(c.name) + ".nrg");
    const std::string videoPath = WorkPath(std::string(c.name) + ".vob");
    WriteWholeFile(imagePath, BuildImage(c.imageLayout != NULL ? c.imageLayout : "M..", 100));
    std::remove(videoPath.c_str());
    if (c.chooseImage) {
        ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    }
    if (c.chooseOutput) {
        ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));
    }
    if (c.imageLayout == NULL) std::remove(imagePath.c_str());

    // The second press finds the job Idle again and gets the same box.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Press(app, IDC_BTN_START);
        SeenBox box;
        ASSERT_TRUE(TakeMessageBox(app, &box));
        EXPECT_EQ(c.message, box.text);
        EXPECT_EQ(TITLE, box.caption);
        EXPECT_TRUE(box.ownedByMainWindow);
        EXPECT_TRUE(box.mainWindowDisabled) << "the box is modal over the main window";
        if (box.thread != NULL) {
            ASSERT_TRUE(WorkerEndsWithoutAnotherBox(app, &box));
        }
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.main) != FALSE; }));
        EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    }
    if (c.chooseOutput) {
        EXPECT_FALSE(FileExists(videoPath)) << "no output is left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartBox, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
