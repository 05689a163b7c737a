// kelto-extract.exe in a console of its own, as a double-click in Explorer
// starts it: it says what it is and waits for a key; it never waits where
// another program shares the console or a stream is redirected.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::string program;  // kelto-extract.exe, a Windows path

const DWORD PATIENCE_MS = 30000;

// Starts the program with `arguments` in a console of its own, or in this
// test's console, or with every standard stream on NUL.
enum Console { OWN_CONSOLE, SHARED_CONSOLE, REDIRECTED };

struct Child {
    PROCESS_INFORMATION process = {};
    ~Child()
    {
        if (process.hProcess == NULL) return;
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

bool Start(Child* child, const std::string& arguments, Console console)
{
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (console == REDIRECTED) {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
        nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          OPEN_EXISTING, 0, NULL);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    }
    BOOL started = CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, console == REDIRECTED,
                                  console == SHARED_CONSOLE ? 0 : CREATE_NEW_CONSOLE, NULL, NULL, &startup,
                                  &child->process);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return started != FALSE;
}

// What the child's console shows, read by attaching to it.
std::wstring Screen()
{
    HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, 0, NULL);
    if (output == INVALID_HANDLE_VALUE) return L"";
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::wstring text;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        text.resize(cells);
        DWORD read = 0;
        COORD origin = {0, 0};
        ReadConsoleOutputCharacterW(output, &text[0], cells, origin, &read);
        text.resize(read);
    }
    CloseHandle(output);
    return text;
}

// A key pressed in the child's console.
bool PressKey()
{
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
    if (input == INVALID_HANDLE_VALUE) return false;
    INPUT_RECORD key = {};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key.Event.KeyEvent.uChar.UnicodeChar = L' ';
    DWORD written = 0;
    BOOL pressed = WriteConsoleInputW(input, &key, 1, &written);
    CloseHandle(input);
    return pressed && written == 1;
}

DWORD ExitCodeOf(const Child& child)
{
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    return code;
}

struct OwnConsoleCase {
    const char* arguments;
    DWORD exitCode;
};

class AloneInItsConsole : public ::testing::TestWithParam<OwnConsoleCase> {};

TEST_P(AloneInItsConsole, SaysWhatItIsAndWaitsForAKey)
{
    const OwnConsoleCase& c = GetParam();
    Child child;
    ASSERT_TRUE(Start(&child, c.arguments, OWN_CONSOLE));
    FreeConsole();
    // Its run is over in milliseconds: still there a few seconds on, it
    // waits. Only then is its console shared, by this test attaching to it.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(child.process.hProcess, 3000)) << "it did not wait";
    bool attached = false;
    for (int i = 0; i < 300 && !attached; ++i) {
        attached = AttachConsole(child.process.dwProcessId) != FALSE;
        if (!attached) Sleep(10);
    }
    ASSERT_TRUE(attached) << GetLastError();
    std::wstring shown;
    for (int i = 0; i < 300 && shown.find(L"kelto.exe") == std::wstring::npos; ++i) {
        Sleep(10);
        shown = Screen();
    }
    EXPECT_NE(std::wstring::npos, shown.find(L"Kelto с окном — это kelto.exe.")) << "no word of the window";
    EXPECT_NE(std::wstring::npos, shown.find(L"Нажмите любую клавишу"));
    EXPECT_TRUE(PressKey());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.process.hProcess, PATIENCE_MS)) << "a key did not end it";
    EXPECT_EQ(c.exitCode, ExitCodeOf(child));
    FreeConsole();
}

// A double-click gives no arguments: the usage error, then the words; and a help asked for.
INSTANTIATE_TEST_SUITE_P(Runs, AloneInItsConsole,
                         ::testing::Values(OwnConsoleCase{"", 2}, OwnConsoleCase{"/?", 0}));

TEST(InAConsoleItShares, NeverWaits)
{
    // A console of this test's, which the program shares as it shares cmd's.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    for (Console console : {SHARED_CONSOLE, REDIRECTED}) {
        SCOPED_TRACE(console == SHARED_CONSOLE ? "a shared console" : "redirected streams");
        Child child;
        ASSERT_TRUE(Start(&child, "", console));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.process.hProcess, PATIENCE_MS)) << "it waited";
        EXPECT_EQ(2u, ExitCodeOf(child));
    }
    FreeConsole();
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) return 2;
    program = argv[1];
    return RUN_ALL_TESTS();
}
