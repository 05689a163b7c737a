// The About box: where it opens, what it shows, which keys and messages close it.
#include "kelto_dialogs.h"
#include "kelto_fixture.h"

namespace {

struct AboutCase {
    const char* name;
    bool moveMainWindow;
};

// Failures name the case rather than its bytes.
void PrintTo(const AboutCase& c, std::ostream* out)
{
    *out << c.name;
}

const AboutCase kAboutCases[] = {
    {"main_window_where_it_opened", false},
    {"main_window_moved", true},
};

class AboutBox : public KeltoTest, public ::testing::WithParamInterface<AboutCase> {};

// Handled in order with the messages posted before it, so once the focus is
// on `control` the box has handled those too.
bool FocusAfterPostedMessages(const KeltoApp& app, HWND box, HWND control)
{
    PostMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return WaitUntil([&] { return FocusOf(app) == control; });
}

TEST_P(AboutBox, OpensCentredAndClosesOnlyOnWmClose)
{
    if (GetParam().moveMainWindow) {
        SetWindowPos(app.main, NULL, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT moved;
        ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(app.main, &moved) && moved.left == 10 && moved.top == 20; }));
    }
    HWND box = OpenAboutBox(app);
    ASSERT_NE(nullptr, box);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(box, &rect));
    EXPECT_TRUE(IsCentredOnScreen(rect)) << "at " << rect.left << "," << rect.top;
    EXPECT_EQ(app.main, GetWindow(box, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(app.main)) << "the box is modal over the main window";
    EXPECT_EQ(TITLE, TextOf(GetDlgItem(box, IDC_ABOUT_TITLE)));

    PostKey(box, VK_ESCAPE);
    ASSERT_TRUE(FocusAfterPostedMessages(app, box, GetDlgItem(box, IDC_ABOUT_CREDIT)));
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "Esc must not close the box";

    PostMessageA(box, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.main) != FALSE; }));
    EXPECT_TRUE(IsRunning(app));
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutBox, ::testing::ValuesIn(kAboutCases),
                         [](const ::testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

}  // namespace
