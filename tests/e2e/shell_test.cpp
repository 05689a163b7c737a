// What the program asks the shell to open: the About box's two links and the help file.
#include <algorithm>
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "kelto_settings.h"
#include "recorder_log.h"
#include "test_files.h"

namespace {

const std::string MAIL_TARGET = "mailto:" CONTACT_MAIL_ADDRESS;
const std::string HOME_TARGET = HOME_PAGE_ADDRESS "/";

void PostClick(HWND label)
{
    const LPARAM inside = MAKELPARAM(3, 3);
    PostMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    PostMessageA(label, WM_LBUTTONUP, 0, inside);
}

// The messages of a double-click: the second press comes as WM_LBUTTONDBLCLK.
void PostDoubleClick(HWND label)
{
    const LPARAM inside = MAKELPARAM(3, 3);
    PostClick(label);
    PostMessageA(label, WM_LBUTTONDBLCLK, MK_LBUTTON, inside);
    PostMessageA(label, WM_LBUTTONUP, 0, inside);
}

struct LinkCase {
    const char* name;
    int doubleClicked;  // the label double-clicked first
    int clicked;        // then a single click on this one, whose target shows that both were handled
    const std::string* clickedTarget;
};

// Failures name the case rather than its bytes.
void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

const LinkCase kLinkCases[] = {
    {"mail_double_clicked", IDC_ABOUT_MAIL, IDC_ABOUT_HOME, &HOME_TARGET},
    {"home_double_clicked", IDC_ABOUT_HOME, IDC_ABOUT_MAIL, &MAIL_TARGET},
};

class Links : public KeltoTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, EachOpensItsTargetOnce)
{
    const LinkCase& c = GetParam();
    ClearRecorderLog();
    HWND box = OpenAboutBox(app);
    ASSERT_NE(nullptr, box);

    PostDoubleClick(GetDlgItem(box, c.doubleClicked));
    PostClick(GetDlgItem(box, c.clicked));
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::string> targets = RecordedTargets();
        return std::find(targets.begin(), targets.end(), *c.clickedTarget) != targets.end();
    })) << "nothing opened " << *c.clickedTarget;
    ASSERT_TRUE(WaitForRecordersToEnd());

    std::vector<std::string> expected = {HOME_TARGET, MAIL_TARGET};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, RecordedTargets());
    EXPECT_TRUE(IsWindow(box)) << "a click on a link leaves the box open";
}

INSTANTIATE_TEST_SUITE_P(Cases, Links, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

struct HelpCase {
    const char* name;
    bool helpFileBesideProgram;
};

// Failures name the case rather than its bytes.
void PrintTo(const HelpCase& c, std::ostream* out)
{
    *out << c.name;
}

const HelpCase kHelpCases[] = {
    {"help_file_beside_the_program", true},
    // Wine looks in the program's folder before the current one, so only a
    // missing help file shows a bare name reaching the chosen image's folder.
    {"no_help_file_beside_the_program", false},
};

// The program runs from a folder of the test's own, where the test decides whether kelto.chm lies.
class Help : public ::testing::TestWithParam<HelpCase> {
protected:
    void TearDown() override { EndKelto(app); }
    KeltoApp app;
};

TEST_P(Help, OpensTheFileBesideTheProgramOnly)
{
    const std::string programFolder = WorkPath("program");
    const std::string elsewhere = WorkPath("elsewhere");
    const std::string program = programFolder + "\\kelto.exe";
    const std::string helpFile = programFolder + "\\kelto.chm";
    CreateDirectoryA(programFolder.c_str(), NULL);
    CreateDirectoryA(elsewhere.c_str(), NULL);
    ASSERT_TRUE(CopyFileA(keltoPath.c_str(), program.c_str(), FALSE)) << keltoPath;
    std::remove(helpFile.c_str());
    if (GetParam().helpFileBesideProgram) WriteWholeFile(helpFile, {'h', 'e', 'l', 'p'});
    WriteWholeFile(elsewhere + "\\kelto.chm", {'d', 'e', 'c', 'o', 'y'});
    const std::string imagePath = elsewhere + "\\picked.nrg";
    WriteWholeFile(imagePath, BuildImage("M."));
    ClearRecorderLog();

    ASSERT_TRUE(StartKelto(app, program, workFolder));
    // The chooser moves the current folder to the image's.
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, imagePath));
    Press(app, IDC_BTN_HELP);
    // No output is chosen, so Start's box shows that Help has been handled.
    Press(app, IDC_BTN_START);
    SeenBox box;
    ASSERT_TRUE(TakeMessageBox(app, &box));
    EXPECT_EQ(MSG_FILES_MISSING, box.text);
    ASSERT_TRUE(WaitForRecordersToEnd());

    std::vector<std::string> expected;
    if (GetParam().helpFileBesideProgram) expected.push_back(helpFile);
    EXPECT_EQ(expected, RecordedTargets());
}

INSTANTIATE_TEST_SUITE_P(Cases, Help, ::testing::ValuesIn(kHelpCases),
                         [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

}  // namespace
