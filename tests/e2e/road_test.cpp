// One extraction as a user makes it: the two choosers, Start, the labels and the output's bytes.
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"

namespace {

using RoadTest = KeltoTest;

TEST_F(RoadTest, ChooseImageAndOutputThenStart)
{
    // The video lies behind 256 MiB that hold no marker, a hole in a sparse
    // file that costs no disk, so the run lasts long enough to see its label.
    const std::uint64_t videoAt = std::uint64_t(256) << 20;
    std::vector<unsigned char> video = BuildImage("o.M" + std::string(300, '.') + "o..", 1234);
    const std::string imagePath = WorkPath("road.nrg");
    const std::string videoPath = WorkPath("road.vob");
    WriteSparseFile(imagePath, videoAt + video.size(), {{videoAt, video}});
    std::remove(videoPath.c_str());

    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));
    EXPECT_EQ(imagePath, ControlText(app, IDC_EDIT_IMAGE));
    EXPECT_EQ(videoPath, ControlText(app, IDC_EDIT_VIDEO));

    Press(app, IDC_BTN_START);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(app, IDC_BTN_START) == STOP_LABEL; }));
    ASSERT_TRUE(WaitForRunToEnd(app, videoPath));
    EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    EXPECT_TRUE(TailFrom(video, 2 * 2048) == ReadWholeFile(videoPath))
        << "the output must be the image from its first marker block to its end";
    std::remove(imagePath.c_str());
    std::remove(videoPath.c_str());
}

TEST_F(RoadTest, CancelledChoosersKeepTheEarlierPaths)
{
    std::vector<unsigned char> image = BuildImage("..M.o...", 500);
    const std::string imagePath = WorkPath("kept.nrg");
    const std::string videoPath = WorkPath("kept.vob");
    WriteWholeFile(imagePath, image);
    std::remove(videoPath.c_str());
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, videoPath));

    ASSERT_TRUE(CancelChooser(OpenChooser(app, IDC_BTN_IMAGE)));
    ASSERT_TRUE(CancelChooser(OpenChooser(app, IDC_BTN_VIDEO)));
    EXPECT_EQ(imagePath, ControlText(app, IDC_EDIT_IMAGE));
    EXPECT_EQ(videoPath, ControlText(app, IDC_EDIT_VIDEO));

    // The paths behind the fields are the earlier ones too.
    Press(app, IDC_BTN_START);
    ASSERT_TRUE(WaitForRunToEnd(app, videoPath));
    EXPECT_TRUE(TailFrom(image, 2 * 2048) == ReadWholeFile(videoPath));
}

}  // namespace
