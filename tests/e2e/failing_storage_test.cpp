// The window on storage that fails as a scratched disc or a dead share does,
// through a FUSE mirror whose reads fail, end early or hang on cue.
#include <cstdio>

#include "failing_storage.h"
#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"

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

}  // namespace
