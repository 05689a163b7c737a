// The longest paths the choosers accept, used end to end, and one character more.
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"
#include "work_files.h"

namespace {

// 259 characters and the NUL: the choosers' buffers and the job's paths hold MAX_PATH bytes.
const std::size_t LONGEST = MAX_PATH - 1;

// `folder` and a file name that fills the path up to `length` characters, ending in `extension`.
std::string PathOfLength(const std::string& folder, std::size_t length, const std::string& extension)
{
    std::string start = folder + "\\";
    return start + std::string(length - start.size() - extension.size(), 'n') + extension;
}

class LongestPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = WorkPath("longest_path");
        RemoveTree(folder);
        ASSERT_TRUE(MakeFolders(folder + "\\out"));
        ASSERT_TRUE(StartKelto(app, keltoPath, folder));
    }
    void TearDown() override
    {
        EndKelto(app);
        RemoveTree(folder);
    }
    std::string folder;
    KeltoApp app;
};

TEST_F(LongestPath, WorksEndToEnd)
{
    const std::string image = PathOfLength(folder, LONGEST, ".nrg");
    const std::string output = PathOfLength(folder + "\\out", LONGEST, ".vob");
    ASSERT_EQ(LONGEST, image.size());
    ASSERT_EQ(LONGEST, output.size());
    const std::vector<unsigned char> bytes = BuildImage(".M...", 100);
    WriteWholeFile(image, bytes);
    ASSERT_EQ(static_cast<long long>(bytes.size()), FileSize(image)) << "cannot make " << image;
    const std::vector<std::string> listingBefore = ListTree(folder);

    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, image));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, output));
    Press(app, IDC_BTN_START);
    ASSERT_TRUE(WaitForRunToEnd(app, output, image));

    EXPECT_TRUE(TailFrom(bytes, 2048) == ReadWholeFile(output));
    EXPECT_TRUE(bytes == ReadWholeFile(image)) << "the image changed";
    std::vector<std::string> expected = listingBefore;
    expected.push_back("out\\" + output.substr(output.find_last_of('\\') + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListTree(folder)) << "only the output may appear";
    EXPECT_FALSE(MessageBoxShown(app));
}

// Neither chooser takes a path one character longer, though the image
// exists: under Wine the open chooser says it does not exist, in a box of
// its own, and stays open; the save chooser closes as if cancelled. So no
// run can write to a cut-off name.
TEST_F(LongestPath, OneCharacterMoreIsNotTaken)
{
    const std::string image = PathOfLength(folder, LONGEST + 1, ".nrg");
    const std::string output = PathOfLength(folder + "\\out", LONGEST + 1, ".vob");
    const std::vector<unsigned char> bytes = BuildImage("M..", 100);
    WriteWholeFile(image, bytes);
    ASSERT_EQ(static_cast<long long>(bytes.size()), FileSize(image)) << "cannot make " << image;
    const std::vector<std::string> listingBefore = ListTree(folder);

    const struct {
        int button;
        int field;
        const std::string& path;
    } choosers[] = {{IDC_BTN_IMAGE, IDC_EDIT_IMAGE, image}, {IDC_BTN_VIDEO, IDC_EDIT_VIDEO, output}};
    for (const auto& chooser : choosers) {
        SCOPED_TRACE(chooser.path);
        HWND window = OpenChooser(app, chooser.button);
        ASSERT_NE(nullptr, window);
        HWND complaint = NULL;
        ASSERT_TRUE(OfferPath(window, chooser.path, &complaint));
        if (complaint != NULL) {
            ASSERT_TRUE(DismissBox(complaint));
            ASSERT_TRUE(CancelChooser(window));
        }
        EXPECT_EQ("", ControlText(app, chooser.field));
    }

    Press(app, IDC_BTN_START);
    SeenBox box;
    ASSERT_TRUE(TakeMessageBox(app, &box));
    EXPECT_EQ(MSG_FILES_MISSING, box.text);
    EXPECT_EQ(listingBefore, ListTree(folder)) << "nothing may be written";
    EXPECT_TRUE(bytes == ReadWholeFile(image)) << "the image changed";
}

}  // namespace
