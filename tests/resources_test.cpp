// The resources built into both programs, read back from the files: kelto.exe's templates, icon, cursor,
// sound and version record; kelto-extract.exe's icon, version record and manifest.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kelto_settings.h"
#include "kelto_version.h"
#include "resource.h"
#include "test_files.h"

namespace {

// Both programs, loaded as data files; their paths as Windows names them.
HMODULE program = NULL;    // kelto.exe
HMODULE extractor = NULL;  // kelto-extract.exe
// Kept beside the handle because an activation context is created from a file's path. Set in main
// before the tests run.
std::string extractorPath;

// A view into a loaded module, not a copy. It owns nothing and ends with the FreeLibrary calls in
// main. A missing resource is NULL with size 0.
struct Bytes {
    const BYTE* data;
    DWORD size;
};

// A resource of kelto.exe, unless another module is named.
Bytes FindBytes(LPCSTR name, LPCSTR type, HMODULE module = program)
{
    Bytes bytes = {NULL, 0};
    HRSRC found = FindResourceA(module, name, type);
    if (found == NULL) return bytes;
    bytes.data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    bytes.size = SizeofResource(module, found);
    return bytes;
}

// Little-endian fields in order; reading past the end sets overrun and yields zeros.
struct Reader {
    const BYTE* data;
    size_t size;
    // The parsers also set this offset directly to rewind, align or skip, so it may pass size
    // without a read. The next ReadBytes of at least one byte then sets overrun.
    size_t at;
    bool overrun;
};

// A view of NULL and size 0 is allowed: the first read overruns and yields 0, so a missing
// resource can be parsed without touching memory.
Reader ReaderOf(const BYTE* data, size_t size)
{
    Reader reader = {data, size, 0, false};
    return reader;
}

// Takes one to four bytes, the first as the lowest: BD 04 EF FE gives 0xFEEF04BD. Once overrun is
// set it stays set and the offset no longer moves, so a parser can read a run of fields and check
// once at the end.
DWORD ReadBytes(Reader& reader, size_t count)
{
    if (reader.overrun || reader.at + count > reader.size) {
        reader.overrun = true;
        return 0;
    }
    DWORD value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<DWORD>(reader.data[reader.at + i]) << (8 * i);
    reader.at += count;
    return value;
}

BYTE ReadByte(Reader& reader) { return static_cast<BYTE>(ReadBytes(reader, 1)); }
WORD ReadWord(Reader& reader) { return static_cast<WORD>(ReadBytes(reader, 2)); }
DWORD ReadDword(Reader& reader) { return ReadBytes(reader, 4); }
short ReadShort(Reader& reader) { return static_cast<short>(ReadWord(reader)); }

void AlignTo4(Reader& reader)
{
    // Rounds the offset, not the address, up to a multiple of four: 9 becomes 12 and 12 stays. The
    // reader must therefore begin where the format starts counting its alignment.
    reader.at = (reader.at + 3) & ~static_cast<size_t>(3);
}

std::wstring ReadText(Reader& reader)
{
    std::wstring text;
    // The terminating NUL is consumed but not returned. An overrun also reads as 0, so text
    // without a terminator still ends the loop.
    for (WORD c = ReadWord(reader); c != 0 && !reader.overrun; c = ReadWord(reader)) text += static_cast<wchar_t>(c);
    return text;
}

// A name or an ordinal of a template; an ordinal reads as "#number".
std::wstring ReadNameOrOrdinal(Reader& reader)
{
    size_t start = reader.at;
    // The word 0xFFFF announces an ordinal in the next word: FFFF 0080 becomes "#128".
    if (ReadWord(reader) == 0xFFFF) return L"#" + std::to_wstring(ReadWord(reader));
    // The word was the first character of a name, or the lone NUL of an empty one, so it has to be
    // read again as text.
    reader.at = start;
    return ReadText(reader);
}

std::wstring Lowered(std::wstring text)
{
    // Works in place on the by-value copy. The explicit length makes an empty string a call on
    // zero characters.
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The predefined classes as a template names them by ordinal.
const std::wstring kButton = L"#128";
const std::wstring kEdit = L"#129";
const std::wstring kStatic = L"#130";

// The expected tables below fill this by position, so the order of the members matters. It is not
// the order in the template, where the styles come first. Positions and sizes are in dialog units.
struct Control {
    DWORD id;
    std::wstring windowClass;
    std::wstring text;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

// ParseDialog starts from a zeroed value, so whatever a layout lacks reads as 0 or empty: help id,
// weight, italic and charset in a classic template, and all font fields without DS_SETFONT.
struct Dialog {
    bool extended;
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    std::wstring menu, windowClass, caption;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring typeface;
    std::vector<Control> controls;
    DWORD controlHelpIds;  // all help ids of an extended template's controls, or-ed
    WORD creationBytes;    // all creation data bytes of the controls, added up
    bool overrun;
};

// Both layouts: DLGTEMPLATEEX (version 1, signature 0xFFFF) and the classic DLGTEMPLATE.
Dialog ParseDialog(Bytes bytes)
{
    Dialog dialog = {};
    Reader reader = ReaderOf(bytes.data, bytes.size);
    // An extended template opens with the words 1 and 0xFFFF; a classic one opens with its style.
    // The second word is read only if the first matched, so the offset may be 2 or 4 afterwards,
    // and the classic case starts again from 0.
    dialog.extended = ReadWord(reader) == 1 && ReadWord(reader) == 0xFFFF;
    if (!dialog.extended) reader.at = 0;
    if (dialog.extended) {
        dialog.helpId = ReadDword(reader);
        dialog.exStyle = ReadDword(reader);
        dialog.style = ReadDword(reader);
    } else {
        // The classic layout stores the two styles in the opposite order from the extended one,
        // and the same holds for each control below.
        dialog.style = ReadDword(reader);
        dialog.exStyle = ReadDword(reader);
    }
    WORD count = ReadWord(reader);
    dialog.x = ReadShort(reader);
    dialog.y = ReadShort(reader);
    dialog.cx = ReadShort(reader);
    dialog.cy = ReadShort(reader);
    dialog.menu = ReadNameOrOrdinal(reader);
    dialog.windowClass = ReadNameOrOrdinal(reader);
    dialog.caption = ReadText(reader);
    // The font fields are present only with this style. Reading them without it would take the
    // bytes of the first control for a font and shift everything after.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = ReadWord(reader);
        if (dialog.extended) {
            dialog.weight = ReadWord(reader);
            dialog.italic = ReadByte(reader);
            dialog.charset = ReadByte(reader);
        }
        dialog.typeface = ReadText(reader);
    }
    // Checking overrun keeps a wrong count from adding up to 65,535 empty controls. The control
    // during which the data ran out is still added, so callers look at dialog.overrun before the
    // list.
    for (WORD i = 0; i < count && !reader.overrun; ++i) {
        // Each control starts on a four-byte boundary, while the text and creation data before it
        // may end on any even or odd offset.
        AlignTo4(reader);
        Control control = {};
        if (dialog.extended) {
            dialog.controlHelpIds |= ReadDword(reader);
            control.exStyle = ReadDword(reader);
            control.style = ReadDword(reader);
        } else {
            control.style = ReadDword(reader);
            control.exStyle = ReadDword(reader);
        }
        control.x = ReadShort(reader);
        control.y = ReadShort(reader);
        control.cx = ReadShort(reader);
        control.cy = ReadShort(reader);
        // The id takes four bytes in an extended template and two in a classic one. Reading the
        // wrong width would misplace the class and text that follow.
        control.id = dialog.extended ? ReadDword(reader) : ReadWord(reader);
        control.windowClass = ReadNameOrOrdinal(reader);
        control.text = ReadNameOrOrdinal(reader);
        // Creation data is stepped over unread; only its size is added up, so that the tests can
        // require that there is none.
        WORD extra = ReadWord(reader);
        dialog.creationBytes += extra;
        reader.at += extra;
        dialog.controls.push_back(control);
    }
    // Skipping creation data moves the offset without a read, so data missing after the last
    // control shows only in this comparison.
    dialog.overrun = reader.overrun || reader.at > reader.size;
    return dialog;
}

void ExpectControls(const std::vector<Control>& expected, const std::vector<Control>& actual)
{
    // Stops before the loop can index past the shorter list. ASSERT leaves only this function; the
    // calling test carries on with its remaining checks.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Names the control in each failure message, since the checks below would otherwise look
        // alike for every row.
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(expected[i].id));
        EXPECT_EQ(expected[i].id, actual[i].id);
        EXPECT_EQ(expected[i].windowClass, actual[i].windowClass);
        EXPECT_EQ(expected[i].text, actual[i].text);
        EXPECT_EQ(expected[i].x, actual[i].x);
        EXPECT_EQ(expected[i].y, actual[i].y);
        EXPECT_EQ(expected[i].cx, actual[i].cx);
        EXPECT_EQ(expected[i].cy, actual[i].cy);
        EXPECT_EQ(expected[i].style, actual[i].style);
        EXPECT_EQ(expected[i].exStyle, actual[i].exStyle);
    }
}

// The base of the two styles below and of most rows in the expected tables; a change here changes
// what is expected of all of them.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kField = kChild | ES_READONLY | WS_TABSTOP;
const DWORD kFlatButton = kChild | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP;

// The template `name`, parsed; fails where it is missing or runs past its end.
::testing::AssertionResult LoadDialog(const char* name, Dialog* dialog)
{
    Bytes bytes = FindBytes(name, RT_DIALOG);
    if (bytes.data == nullptr) return ::testing::AssertionFailure() << "no dialog " << name;
    *dialog = ParseDialog(bytes);
    if (dialog->overrun) return ::testing::AssertionFailure() << name << " runs past its end";
    return ::testing::AssertionSuccess();
}

// One row of expectations for the parameterized test. The name both finds the template and ends
// the test's name, so it may hold only letters, digits and underscores.
struct DialogHeader {
    const char* name;
    bool extended;
    DWORD style;
    short cx, cy;
    const wchar_t* windowClass;
    const wchar_t* caption;
    WORD pointSize;
    const wchar_t* typeface;
};

// The main window: extended, captioned at run time; the About box: classic, with its caption.
const DialogHeader kDialogHeaders[] = {
    {"MAINDLG", true, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 204, 93,
     L"microdlg", L"", 12, L"Tahoma"},
    {"ABOUTDLG", false, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT, 129, 87,
     L"aboutdlg", L"О программе", 10, L"MS Sans Serif"},
};

class DialogHeaders : public ::testing::TestWithParam<DialogHeader> {};

TEST_P(DialogHeaders, AsTheWindowNeedsIt)
{
    const DialogHeader& expected = GetParam();
    Dialog dialog;
    // LoadDialog leaves the dialog untouched when the resource is missing, and its numbers are not
    // initialised here, so the test must stop on failure.
    ASSERT_TRUE(LoadDialog(expected.name, &dialog));
    EXPECT_EQ(expected.extended, dialog.extended);
    EXPECT_EQ(expected.style, dialog.style);
    EXPECT_EQ(0u, dialog.exStyle);
    EXPECT_EQ(0u, dialog.helpId);
    EXPECT_EQ(0, dialog.x);
    EXPECT_EQ(0, dialog.y);
    EXPECT_EQ(expected.cx, dialog.cx);
    EXPECT_EQ(expected.cy, dialog.cy);
    EXPECT_EQ(L"", dialog.menu);
    // windres writes the class name upper-cased; the window manager ignores case.
    EXPECT_EQ(expected.windowClass, Lowered(dialog.windowClass));
    EXPECT_EQ(expected.caption, dialog.caption);
    EXPECT_EQ(expected.pointSize, dialog.pointSize);
    // A classic template has no weight, slant or character set: they read as 0.
    EXPECT_EQ(0, dialog.weight);
    EXPECT_EQ(0, dialog.italic);
    EXPECT_EQ(0, dialog.charset);
    EXPECT_EQ(expected.typeface, dialog.typeface);
}

// The template's name becomes the last part of the test's name, as in
// Templates/DialogHeaders.AsTheWindowNeedsIt/MAINDLG.
INSTANTIATE_TEST_SUITE_P(Templates, DialogHeaders, ::testing::ValuesIn(kDialogHeaders),
                         [](const ::testing::TestParamInfo<DialogHeader>& info) {
                             return std::string(info.param.name);
                         });

TEST(MainDialog, ControlsInTabOrder)
{
    Dialog dialog;
    ASSERT_TRUE(LoadDialog("MAINDLG", &dialog));
    // The order of the rows is part of the test, because the dialog manager creates controls in
    // template order and tabs through them in that order. The group box has no WS_TABSTOP, so its
    // place among the buttons does not give it a tab stop.
    const std::vector<Control> expected = {
        {IDC_EDIT_IMAGE, kEdit, L"", 19, 16, 120, 14, kField, WS_EX_STATICEDGE},
        {IDC_EDIT_VIDEO, kEdit, L"", 19, 37, 120, 14, kField, WS_EX_STATICEDGE},
        {IDC_BTN_IMAGE, kButton, L"Образ", 144, 16, 48, 14, kFlatButton, 0},
        {0xFFFF, kButton, L"Файлы", 10, 2, 187, 62, kChild | BS_GROUPBOX, 0},
        {IDC_BTN_VIDEO, kButton, L"Видео", 144, 37, 48, 14, kFlatButton, 0},
        {IDC_BTN_HELP, kButton, L"Помощь", 10, 74, 48, 14, kFlatButton, 0},
        {IDC_BTN_ABOUT, kButton, L"О программе", 61, 74, 48, 14, kFlatButton, 0},
        {IDC_BTN_START, kButton, L"Старт !", 144, 74, 48, 14, kFlatButton, 0},
    };
    ExpectControls(expected, dialog.controls);
    EXPECT_EQ(0u, dialog.controlHelpIds);
    EXPECT_EQ(0, dialog.creationBytes);
}

TEST(AboutDialog, StaticControlsInOrder)
{
    Dialog dialog;
    ASSERT_TRUE(LoadDialog("ABOUTDLG", &dialog));
    // A static control with SS_ICON takes its text as the name of an icon resource, so "CD" here
    // must match the icon group that the Icon tests read. The macros are narrow literals that join
    // the wide literal before them and become wide.
    const std::vector<Control> expected = {
        {IDC_ABOUT_TITLE, kStatic, L"", 45, 7, 75, 19, kChild | SS_RIGHT | WS_GROUP, 0},
        {IDC_ABOUT_MAIL, kStatic, L"mailto: " CONTACT_MAIL_ADDRESS, 34, 58, 86, 10,
         kChild | SS_RIGHT | SS_NOTIFY | WS_GROUP, 0},
        {IDC_ABOUT_CREDIT, kStatic, L"" CREDIT_LINE, 15, 43, 105, 10, kChild | SS_RIGHT | WS_GROUP, 0},
        {IDC_ABOUT_RULE, kStatic, L"", 12, 33, 108, 1, kChild | SS_BLACKRECT, 0},
        {IDC_ABOUT_ICON, kStatic, L"CD", 15, 8, 20, 20, kChild | SS_ICON | WS_GROUP, 0},
        {IDC_ABOUT_HOME, kStatic, L"", 8, 71, 113, 10, kChild | SS_RIGHT | SS_NOTIFY | WS_GROUP, 0},
    };
    ExpectControls(expected, dialog.controls);
    EXPECT_EQ(0, dialog.creationBytes);
}

// One entry of an icon or cursor group directory (GRPICONDIRENTRY or its cursor form).
struct GroupEntry {
    WORD width, height;
    // Only icon entries carry a colour count; for a cursor it stays 0.
    BYTE colours;
    WORD planes, bitCount;
    DWORD bytes;
    // The ordinal of the RT_ICON or RT_CURSOR resource that holds the image itself. The bytes
    // field above is that resource's size.
    WORD id;
};

// The type is 1 for icons and 2 for cursors. A missing group, one of the other type and a
// truncated one all come back empty, so the callers' check for exactly one entry covers these
// cases too.
std::vector<GroupEntry> ParseGroup(Bytes bytes, WORD type)
{
    std::vector<GroupEntry> entries;
    Reader reader = ReaderOf(bytes.data, bytes.size);
    if (ReadWord(reader) != 0 || ReadWord(reader) != type) return entries;
    WORD count = ReadWord(reader);
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry = {};
        // Both forms spend four bytes here: an icon has width, height, colours and a reserved
        // byte, a cursor has two words. The fields after them are shared.
        if (type == 1) {
            entry.width = ReadByte(reader);
            entry.height = ReadByte(reader);
            entry.colours = ReadByte(reader);
            ReadByte(reader);
        } else {
            entry.width = ReadWord(reader);
            entry.height = ReadWord(reader);
        }
        entry.planes = ReadWord(reader);
        entry.bitCount = ReadWord(reader);
        entry.bytes = ReadDword(reader);
        entry.id = ReadWord(reader);
        // Gives up the entries already read as well, so that a truncated directory cannot pass for
        // a shorter one.
        if (reader.overrun) return std::vector<GroupEntry>();
        entries.push_back(entry);
    }
    return entries;
}

// A device-independent image with its colour table, XOR pixels and AND mask.
struct Image {
    LONG width, height;  // height counts both masks
    WORD planes, bitCount;
    DWORD compression;
    std::vector<DWORD> palette;
    // Both mask pointers point into the data given to ParseImage and are usable only as long as it
    // is.
    const BYTE* xorBits;
    const BYTE* andBits;
    // Has to be true before Transparent or PixelIndex is called, because neither checks bounds. It
    // is false for any image that ParseImage gives up on.
    bool complete;
};

Image ParseImage(const BYTE* data, size_t size)
{
    Image image = {};
    Reader reader = ReaderOf(data, size);
    DWORD headerSize = ReadDword(reader);
    image.width = static_cast<LONG>(ReadDword(reader));
    image.height = static_cast<LONG>(ReadDword(reader));
    image.planes = ReadWord(reader);
    image.bitCount = ReadWord(reader);
    image.compression = ReadDword(reader);
    // Only images with a colour table of at most 256 entries are handled. The early return leaves
    // complete false, with the header fields filled in for inspection.
    if (headerSize != sizeof(BITMAPINFOHEADER) || image.bitCount > 8 || image.width <= 0 || image.height <= 0)
        return image;
    reader.at = headerSize;
    for (int i = 0; i < (1 << image.bitCount); ++i) image.palette.push_back(ReadDword(reader));
    // Rows are padded to whole 32-bit units. A 32-pixel row at 4 bits has 128 bits: (128 + 31) /
    // 32 is 4 units, or 16 bytes. Its mask row has 32 bits, or 4 bytes.
    size_t xorRow = ((image.width * image.bitCount + 31) / 32) * 4;
    size_t andRow = ((image.width + 31) / 32) * 4;
    // The header's height counts the XOR and AND masks together: 64 means 32 rows of each. For the
    // 4-bit icon that makes (16 + 4) * 32 = 640 bytes after the colour table.
    size_t rows = image.height / 2;
    image.xorBits = data + reader.at;
    image.andBits = image.xorBits + xorRow * rows;
    image.complete = !reader.overrun && reader.at + (xorRow + andRow) * rows <= size;
    return image;
}

// Row 0 is the top; the bitmaps are stored bottom-up.
bool Transparent(const Image& image, int x, int y)
{
    size_t andRow = ((image.width + 31) / 32) * 4;
    // Row y counted from the top is stored as row 31 - y of a 32-row mask, so y = 0 is the last
    // row in memory.
    const BYTE* row = image.andBits + andRow * (image.height / 2 - 1 - y);
    // The highest bit is the leftmost pixel: x = 10 lies in byte 1 under the mask 0x80 >> 2, which
    // is 0x20. A set bit lets the screen show through.
    return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

int PixelIndex(const Image& image, int x, int y)
{
    size_t xorRow = ((image.width * image.bitCount + 31) / 32) * 4;
    const BYTE* row = image.xorBits + xorRow * (image.height / 2 - 1 - y);
    int bit = x * image.bitCount;
    // The leftmost pixel is in the high bits of a byte. At 4 bits, x = 2 starts at bit 8 and is
    // byte 1 shifted right by 4; x = 3 starts at bit 12 and is the same byte shifted by 0. This
    // holds for depths of 1, 4 and 8, where no pixel crosses a byte.
    return (row[bit / 8] >> (8 - image.bitCount - bit % 8)) & ((1 << image.bitCount) - 1);
}

TEST(Icon, OneImageOf32By32In16Colours)
{
    std::vector<GroupEntry> group = ParseGroup(FindBytes("CD", RT_GROUP_ICON), 1);
    ASSERT_EQ(1u, group.size());
    EXPECT_EQ(32, group[0].width);
    EXPECT_EQ(32, group[0].height);
    EXPECT_EQ(16, group[0].colours);
    EXPECT_EQ(1, group[0].planes);
    EXPECT_EQ(4, group[0].bitCount);

    Bytes bytes = FindBytes(MAKEINTRESOURCEA(group[0].id), RT_ICON);
    ASSERT_NE(nullptr, bytes.data);
    // The directory repeats the image's size, and the two have to agree.
    EXPECT_EQ(group[0].bytes, bytes.size);
    Image image = ParseImage(bytes.data, bytes.size);
    ASSERT_TRUE(image.complete);
    EXPECT_EQ(32, image.width);
    EXPECT_EQ(64, image.height);
    EXPECT_EQ(1, image.planes);
    EXPECT_EQ(4, image.bitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), image.compression);

    // Has Windows build the icon too, so that the test does not rest on this parser alone. TRUE
    // asks for an icon, and 0x00030000 is the format version the function expects. The cast is
    // needed because the parameter is not const, though the resource is read-only memory.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(bytes.data), bytes.size, TRUE, 0x00030000, 32, 32,
                                          LR_DEFAULTCOLOR);
    EXPECT_NE(nullptr, icon);
    if (icon != NULL) DestroyIcon(icon);
}

TEST(Icon, DiscOnATransparentSurround)
{
    std::vector<GroupEntry> group = ParseGroup(FindBytes("CD", RT_GROUP_ICON), 1);
    ASSERT_EQ(1u, group.size());
    Bytes bytes = FindBytes(MAKEINTRESOURCEA(group[0].id), RT_ICON);
    ASSERT_NE(nullptr, bytes.data);
    Image image = ParseImage(bytes.data, bytes.size);
    ASSERT_TRUE(image.complete);
    ASSERT_EQ(32, image.width);
    // The last two points lie a little inside the corners, so a picture that clears only its
    // outermost pixels fails.
    const int corners[][2] = {{0, 0}, {31, 0}, {0, 31}, {31, 31}, {2, 2}, {29, 29}};
    for (const auto& corner : corners) {
        EXPECT_TRUE(Transparent(image, corner[0], corner[1])) << corner[0] << "," << corner[1];
    }
    // The disc itself, midway between the hole and the rim on each side, is opaque.
    const int body[][2] = {{16, 6}, {16, 25}, {6, 16}, {25, 16}};
    for (const auto& point : body) {
        EXPECT_FALSE(Transparent(image, point[0], point[1])) << point[0] << "," << point[1];
    }
}

// kelto-extract.exe shows the same disc in Explorer: the same directory entry and image bytes.
TEST(Icon, TheCommandLineProgramCarriesTheSameIcon)
{
    std::vector<GroupEntry> window = ParseGroup(FindBytes("CD", RT_GROUP_ICON), 1);
    std::vector<GroupEntry> console = ParseGroup(FindBytes("CD", RT_GROUP_ICON, extractor), 1);
    ASSERT_EQ(1u, window.size());
    ASSERT_EQ(1u, console.size());
    EXPECT_EQ(window[0].width, console[0].width);
    EXPECT_EQ(window[0].height, console[0].height);
    EXPECT_EQ(window[0].colours, console[0].colours);
    EXPECT_EQ(window[0].planes, console[0].planes);
    EXPECT_EQ(window[0].bitCount, console[0].bitCount);
    // The ids are left out of the comparison, since each program's images are numbered separately.
    // Each id is used below only to find the image in its own file.
    EXPECT_EQ(window[0].bytes, console[0].bytes);

    Bytes windowImage = FindBytes(MAKEINTRESOURCEA(window[0].id), RT_ICON);
    Bytes consoleImage = FindBytes(MAKEINTRESOURCEA(console[0].id), RT_ICON, extractor);
    ASSERT_NE(nullptr, windowImage.data);
    ASSERT_NE(nullptr, consoleImage.data);
    // Copied into vectors so that the contents are compared and not the addresses, which differ
    // between the modules.
    EXPECT_EQ(std::vector<BYTE>(windowImage.data, windowImage.data + windowImage.size),
              std::vector<BYTE>(consoleImage.data, consoleImage.data + consoleImage.size));
}

TEST(Cursor, OneMonochrome32By32ImageWithItsHotSpotTopLeft)
{
    Bytes groupBytes = FindBytes("HAND", RT_GROUP_CURSOR);
    std::vector<GroupEntry> group = ParseGroup(groupBytes, 2);
    ASSERT_EQ(1u, group.size());
    EXPECT_EQ(32, group[0].width);
    EXPECT_EQ(64, group[0].height);  // both masks, as cursor directories count it
    EXPECT_EQ(1, group[0].planes);
    EXPECT_EQ(1, group[0].bitCount);
    // Windows must choose the same image from the raw directory as the parser found; FALSE tells
    // it that the directory is for cursors.
    EXPECT_EQ(group[0].id, LookupIconIdFromDirectoryEx(const_cast<BYTE*>(groupBytes.data), FALSE, 32, 32,
                                                       LR_MONOCHROME));

    Bytes bytes = FindBytes(MAKEINTRESOURCEA(group[0].id), RT_CURSOR);
    ASSERT_NE(nullptr, bytes.data);
    EXPECT_EQ(group[0].bytes, bytes.size);
    Reader reader = ReaderOf(bytes.data, bytes.size);
    EXPECT_EQ(0, ReadWord(reader));  // hot spot x
    EXPECT_EQ(0, ReadWord(reader));  // hot spot y
    // A cursor resource begins with the two words of the hot spot, and the image header follows at
    // offset 4.
    Image image = ParseImage(bytes.data + 4, bytes.size - 4);
    ASSERT_TRUE(image.complete);
    EXPECT_EQ(32, image.width);
    EXPECT_EQ(64, image.height);
    EXPECT_EQ(1, image.bitCount);
    ASSERT_EQ(2u, image.palette.size());
    // The fourth byte of a palette entry is reserved and masked off. Index 0 as black and index 1
    // as white is what lets the next test count colours by index.
    EXPECT_EQ(0x000000u, image.palette[0] & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, image.palette[1] & 0xFFFFFF);

    // Unlike ParseImage, this takes the whole resource, hot spot included, which is how
    // GetIconInfo can report the hot spot below.
    HCURSOR cursor = CreateIconFromResourceEx(const_cast<BYTE*>(bytes.data), bytes.size, FALSE, 0x00030000, 32,
                                              32, LR_MONOCHROME);
    ASSERT_NE(nullptr, cursor);
    ICONINFO info = {};
    EXPECT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(0u, info.xHotspot);
    EXPECT_EQ(0u, info.yHotspot);
    // GetIconInfo hands over new bitmaps that the caller has to delete. A monochrome cursor has no
    // colour bitmap, hence the NULL checks.
    if (info.hbmMask != NULL) DeleteObject(info.hbmMask);
    if (info.hbmColor != NULL) DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
}

TEST(Cursor, WhiteHandOutlinedInBlackInTheUpperLeftCorner)
{
    std::vector<GroupEntry> group = ParseGroup(FindBytes("HAND", RT_GROUP_CURSOR), 2);
    ASSERT_EQ(1u, group.size());
    Bytes bytes = FindBytes(MAKEINTRESOURCEA(group[0].id), RT_CURSOR);
    ASSERT_NE(nullptr, bytes.data);
    Image image = ParseImage(bytes.data + 4, bytes.size - 4);
    ASSERT_TRUE(image.complete);
    ASSERT_EQ(32, image.width);
    ASSERT_EQ(1, image.bitCount);
    int white = 0, black = 0, strayOutside = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The two masks combine per pixel: a set AND bit with a clear XOR bit leaves the
            // screen alone, a clear AND bit paints the palette colour, and both bits set would
            // invert the screen.
            bool clear = Transparent(image, x, y) && PixelIndex(image, x, y) == 0;
            bool opaque = !Transparent(image, x, y);
            // The hand must fit in the left 16 columns and the top 22 rows; every pixel beyond
            // them has to leave the screen alone.
            if (x >= 16 || y >= 22) {
                if (!clear) ++strayOutside;
            } else if (opaque) {
                ++(PixelIndex(image, x, y) == 1 ? white : black);
            }
        }
    }
    EXPECT_EQ(0, strayOutside);
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    // Nothing inverts the screen: a transparent pixel never has its XOR bit set.
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (Transparent(image, x, y)) {
                EXPECT_EQ(0, PixelIndex(image, x, y)) << x << "," << y;
            }
        }
    }
    // The fingertip starts four pixels right of the hot spot, in the top row.
    int firstInTopRow = -1;
    // Ends at the first opaque pixel. An empty top row leaves -1, which fails the check below.
    for (int x = 0; x < 32 && firstInTopRow < 0; ++x) {
        if (!Transparent(image, x, 0)) firstInTopRow = x;
    }
    EXPECT_EQ(4, firstInTopRow);
}

// The chunks of the RIFF WAVE resource.
struct Wave {
    bool riff;
    // The chunk pointers lead into the resource and stay NULL if the chunk is absent, so tests
    // check them before reading.
    const BYTE* format;
    DWORD formatSize;
    const BYTE* data;
    DWORD dataSize;
    DWORD factSamples;
    bool hasFact;
};

Wave ParseWave(Bytes bytes)
{
    Wave wave = {};
    Reader reader = ReaderOf(bytes.data, bytes.size);
    DWORD riff = ReadDword(reader);
    DWORD riffSize = ReadDword(reader);
    DWORD kind = ReadDword(reader);
    // The tags are read as little-endian numbers, so 'R', 'I', 'F', 'F' gives 0x46464952. The
    // stored size leaves out the tag and the size field, which is where the 8 comes from.
    wave.riff = riff == 0x46464952 && kind == 0x45564157 && riffSize + 8 == bytes.size;  // "RIFF", "WAVE"
    while (!reader.overrun && reader.at + 8 <= bytes.size) {
        DWORD id = ReadDword(reader);
        DWORD size = ReadDword(reader);
        // A chunk that claims more than what is left ends the walk, so each recorded pointer and
        // size stays within the resource.
        if (reader.at + size > bytes.size) break;
        const BYTE* body = bytes.data + reader.at;
        if (id == 0x20746D66) {  // "fmt "
            wave.format = body;
            wave.formatSize = size;
        } else if (id == 0x61746164) {  // "data"
            wave.data = body;
            wave.dataSize = size;
        } else if (id == 0x74636166 && size >= 4) {  // "fact"
            wave.hasFact = true;
            wave.factSamples = body[0] | body[1] << 8 | body[2] << 16 | static_cast<DWORD>(body[3]) << 24;
        }
        // Chunks are padded to an even length that their size does not include: a size of 5
        // advances by 6, a size of 50 by 50.
        reader.at += size + (size & 1);
    }
    return wave;
}

// Each channel's header takes 7 bytes, 14 in all. The other 1,010 bytes hold 2,020 nibbles, 1,010
// for each channel, and with the two samples in the header that makes 1,012.
const WORD kBlockAlign = 1024;
const WORD kSamplesPerBlock = 1012;  // two in each channel's header, then a nibble each
// 43 blocks of 1,012 samples are 43,516 per channel, about 1.97 seconds at 22,050 Hz.
const DWORD kBlocks = 43;

TEST(Sound, TwoSecondsOfStereoMicrosoftAdpcm)
{
    Wave wave = ParseWave(FindBytes("ABOUT", "WAVE"));
    ASSERT_TRUE(wave.riff);
    ASSERT_NE(nullptr, wave.format);
    Reader format = ReaderOf(wave.format, wave.formatSize);
    EXPECT_EQ(WAVE_FORMAT_ADPCM, ReadWord(format));
    EXPECT_EQ(2, ReadWord(format));
    EXPECT_EQ(22050u, ReadDword(format));
    // The average byte rate, rounded down: 22050 * 1024 / 1012 is 22,311. Multiplying first keeps
    // the precision.
    EXPECT_EQ(22050u * kBlockAlign / kSamplesPerBlock, ReadDword(format));
    EXPECT_EQ(kBlockAlign, ReadWord(format));
    EXPECT_EQ(4, ReadWord(format));
    // The bytes that follow the basic format: two words and seven pairs of shorts, 2 + 2 + 28.
    // With the 18 bytes up to here they make the 50 checked below.
    EXPECT_EQ(32, ReadWord(format));
    EXPECT_EQ(kSamplesPerBlock, ReadWord(format));
    // The table of predictors has to have this length before the loop reads pairs from it.
    ASSERT_EQ(7, ReadWord(format));
    const short coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto& pair : coefficients) {
        EXPECT_EQ(pair[0], ReadShort(format));
        EXPECT_EQ(pair[1], ReadShort(format));
    }
    EXPECT_FALSE(format.overrun);
    EXPECT_EQ(50u, wave.formatSize);

    ASSERT_NE(nullptr, wave.data);
    EXPECT_EQ(kBlocks * kBlockAlign, wave.dataSize);  // 44,032 bytes
    EXPECT_TRUE(wave.hasFact);
    // The fact chunk counts samples per channel, so the two channels do not double it.
    EXPECT_EQ(kBlocks * kSamplesPerBlock, wave.factSamples);
}

TEST(Sound, EveryBlockStartsWithAValidHeader)
{
    Wave wave = ParseWave(FindBytes("ABOUT", "WAVE"));
    ASSERT_NE(nullptr, wave.data);
    for (DWORD block = 0; block * kBlockAlign < wave.dataSize; ++block) {
        // The reader starts at the block and runs to the end of the data, so a cut-off last block
        // reads zeros and fails the check on the step size.
        Reader header = ReaderOf(wave.data + block * kBlockAlign, wave.dataSize - block * kBlockAlign);
        for (int channel = 0; channel < 2; ++channel) {
            // This byte picks one of the seven coefficient pairs in the format chunk. Both
            // channels' choices come first and their step sizes follow, hence two loops.
            EXPECT_LT(ReadByte(header), 7) << "block " << block << " channel " << channel;
        }
        for (int channel = 0; channel < 2; ++channel) {
            // 16 is the smallest step size that Microsoft ADPCM uses.
            EXPECT_GE(ReadShort(header), 16) << "block " << block << " channel " << channel;
        }
    }
}

// The platform's own MS ADPCM decoder, to 16-bit PCM.
std::vector<short> DecodeWithPlatform(const Wave& wave)
{
    // The format chunk is copied because the codec interface takes pointers that are not const;
    // the same goes for the samples below.
    std::vector<BYTE> source(wave.format, wave.format + wave.formatSize);
    WAVEFORMATEX pcm = {};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 2;
    pcm.nSamplesPerSec = 22050;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = 4;
    pcm.nAvgBytesPerSec = 22050 * 4;
    HACMSTREAM stream = NULL;
    // The flag allows a codec that cannot keep up with real time. If no codec accepts the format,
    // the result is empty and the caller's check of the sample count fails.
    if (acmStreamOpen(&stream, NULL, reinterpret_cast<WAVEFORMATEX*>(source.data()), &pcm, NULL, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != 0)
        return std::vector<short>();
    DWORD decodedSize = 0;
    // Asks the codec how large the output can become for this much input. The answer is an upper
    // estimate, so the result is cut to the bytes written at the end.
    acmStreamSize(stream, wave.dataSize, &decodedSize, ACM_STREAMSIZEF_SOURCE);
    std::vector<BYTE> input(wave.data, wave.data + wave.dataSize);
    std::vector<short> output(decodedSize / 2);
    ACMSTREAMHEADER header = {};
    header.cbStruct = sizeof header;
    header.pbSrc = input.data();
    header.cbSrcLength = wave.dataSize;
    header.pbDst = reinterpret_cast<BYTE*>(output.data());
    header.cbDstLength = decodedSize;
    acmStreamPrepareHeader(stream, &header, 0);
    // The header must be prepared before the conversion and unprepared before the stream is
    // closed. The result is kept and looked at only after that, so a failed conversion releases
    // the stream too. START and END together mark the whole sound as one piece.
    MMRESULT converted = acmStreamConvert(stream, &header, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END);
    acmStreamUnprepareHeader(stream, &header, 0);
    acmStreamClose(stream, 0);
    if (converted != 0) return std::vector<short>();
    output.resize(header.cbDstLengthUsed / 2);
    return output;
}

TEST(Sound, DecodesToAnAudibleUnclippedChime)
{
    Wave wave = ParseWave(FindBytes("ABOUT", "WAVE"));
    ASSERT_NE(nullptr, wave.format);
    ASSERT_NE(nullptr, wave.data);
    std::vector<short> samples = DecodeWithPlatform(wave);
    // 2 * 43 * 1,012 = 87,032 values, the two channels interleaved.
    ASSERT_EQ(2u * kBlocks * kSamplesPerBlock, samples.size());
    int peak[2] = {0, 0};
    for (size_t i = 0; i < samples.size(); ++i) {
        // Computed as int, so the lowest sample, -32768, gives 32768 without overflow and counts
        // as clipped below.
        int magnitude = samples[i] < 0 ? -samples[i] : samples[i];
        if (magnitude > peak[i % 2]) peak[i % 2] = magnitude;
    }
    for (int channel = 0; channel < 2; ++channel) {
        // Loud enough means above 4,096, an eighth of full scale, in each channel by itself.
        EXPECT_GT(peak[channel], 32768 / 8) << "channel " << channel;
        EXPECT_LT(peak[channel], 32767) << "channel " << channel;
    }
}

// The version record's nodes: length, value length, type, key, value, children.
struct VersionNode {
    // Counted in 16-bit characters when type is 1 and in bytes when it is 0.
    WORD valueLength;
    WORD type;
    std::wstring key;
    const BYTE* value;
    const BYTE* children;
    size_t childrenSize;
    size_t size;
    // False also for a zeroed node, which is how a missing version record shows.
    bool valid;
};

VersionNode ParseVersionNode(const BYTE* data, size_t available)
{
    VersionNode node = {};
    Reader reader = ReaderOf(data, available);
    node.size = ReadWord(reader);
    node.valueLength = ReadWord(reader);
    node.type = ReadWord(reader);
    node.key = ReadText(reader);
    // Offsets count from the node's own start. This agrees with the record's alignment because
    // VersionChildren starts each child on a multiple of four.
    AlignTo4(reader);
    node.value = data + reader.at;
    reader.at += node.type == 1 ? node.valueLength * 2 : node.valueLength;
    AlignTo4(reader);
    // The last alignment may step past a node that ends without padding. With a size of 62 and a
    // value ending there, the offset becomes 64, which the allowance of 3 accepts.
    node.valid = !reader.overrun && node.size <= available && reader.at <= node.size + 3;
    // Anything left after the value belongs to the children. Otherwise childrenSize stays 0 and
    // VersionChildren returns an empty list.
    if (node.valid && reader.at < node.size) {
        node.children = data + reader.at;
        node.childrenSize = node.size - reader.at;
    }
    return node;
}

std::vector<VersionNode> VersionChildren(const VersionNode& parent)
{
    std::vector<VersionNode> children;
    size_t at = 0;
    while (at < parent.childrenSize) {
        VersionNode child = ParseVersionNode(parent.children + at, parent.childrenSize - at);
        // A child of size 0 would leave the offset where it is and loop forever. The bad child is
        // still added, so it shows up in the count instead of vanishing.
        if (!child.valid || child.size == 0) {
            children.push_back(child);
            break;
        }
        children.push_back(child);
        // A child's size leaves out the padding before the next one: after 62 bytes the next child
        // starts at 64.
        at = (at + child.size + 3) & ~static_cast<size_t>(3);
    }
    return children;
}

std::wstring VersionText(const VersionNode& node)
{
    std::wstring text;
    // Ends at the NUL or at the stated length, whichever comes first, so a value without its NUL
    // is not read past its end.
    for (WORD i = 0; i < node.valueLength; ++i) {
        wchar_t c = static_cast<wchar_t>(node.value[2 * i] | node.value[2 * i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

VersionNode VersionRoot(HMODULE module)
{
    Bytes bytes = FindBytes(MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION, module);
    if (bytes.data == NULL) return VersionNode();
    return ParseVersionNode(bytes.data, bytes.size);
}

// What tells the two programs' version records apart; the rest is the same.
struct VersionCase {
    const char* name;
    // A pointer to the handle and not the handle itself: the cases are built while main has not
    // yet loaded the programs, when both handles are still NULL.
    const HMODULE* module;
    const wchar_t* description;
    const wchar_t* internalName;
    const wchar_t* originalFilename;
    const wchar_t* stringTable;  // the language and code page of its strings
    WORD language;
    WORD codePage;
    const wchar_t* productName;
    const wchar_t* copyright;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the raw bytes of the case.
void PrintTo(const VersionCase& which, std::ostream* out) { *out << which.name; }

class Version : public testing::TestWithParam<VersionCase> {};

TEST_P(Version, FixedInfoOfTheProjectVersion)
{
    VersionNode root = VersionRoot(*GetParam().module);
    ASSERT_TRUE(root.valid);
    EXPECT_EQ(L"VS_VERSION_INFO", root.key);
    // Here the length is in bytes, since the root's value is binary.
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), root.valueLength);
    Reader fixed = ReaderOf(root.value, root.valueLength);
    EXPECT_EQ(0xFEEF04BDu, ReadDword(fixed));
    EXPECT_EQ(0x00010000u, ReadDword(fixed));  // structure version
    // Each half packs two 16-bit numbers, the first in the upper word: 1 and 2 would give
    // 0x00010002.
    const DWORD high = KELTO_VERSION_MAJOR << 16 | KELTO_VERSION_MINOR;
    const DWORD low = KELTO_VERSION_PATCH << 16 | KELTO_VERSION_TWEAK;
    EXPECT_EQ(high, ReadDword(fixed));  // file version
    EXPECT_EQ(low, ReadDword(fixed));
    EXPECT_EQ(high, ReadDword(fixed));  // product version
    EXPECT_EQ(low, ReadDword(fixed));
    // The mask of flag bits that are meaningful; the next field holds the flags themselves, and
    // none may be set.
    EXPECT_EQ(0x3Fu, ReadDword(fixed));
    EXPECT_EQ(0u, ReadDword(fixed));
    EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), ReadDword(fixed));
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), ReadDword(fixed));
    EXPECT_EQ(0u, ReadDword(fixed));  // subtype
    EXPECT_EQ(0u, ReadDword(fixed));  // date
    EXPECT_EQ(0u, ReadDword(fixed));
    EXPECT_FALSE(fixed.overrun);
}

TEST_P(Version, SevenStringsInOneUnicodeTableAndItsTranslation)
{
    const VersionCase& which = GetParam();
    VersionNode root = VersionRoot(*which.module);
    ASSERT_TRUE(root.valid);
    // The record is a tree: the root has the strings' block and the variables' block, the first
    // holds one table per language, and the table holds the strings. Every level's count is
    // asserted before it is indexed.
    std::vector<VersionNode> blocks = VersionChildren(root);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(L"StringFileInfo", blocks[0].key);
    EXPECT_EQ(L"VarFileInfo", blocks[1].key);

    std::vector<VersionNode> tables = VersionChildren(blocks[0]);
    ASSERT_EQ(1u, tables.size());
    EXPECT_EQ(which.stringTable, tables[0].key);
    // Compared by position, so the record must keep this order as well as these seven names.
    const wchar_t* expected[][2] = {
        {L"FileDescription", which.description},
        {L"FileVersion", L"" KELTO_VERSION_TEXT},
        {L"InternalName", which.internalName},
        {L"LegalCopyright", which.copyright},
        {L"OriginalFilename", which.originalFilename},
        {L"ProductName", which.productName},
        {L"ProductVersion", L"" KELTO_VERSION_TEXT},
    };
    std::vector<VersionNode> strings = VersionChildren(tables[0]);
    ASSERT_EQ(7u, strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        SCOPED_TRACE("string " + std::to_string(i));
        EXPECT_TRUE(strings[i].valid);
        EXPECT_EQ(1, strings[i].type);
        EXPECT_EQ(expected[i][0], strings[i].key);
        EXPECT_EQ(expected[i][1], VersionText(strings[i]));
        EXPECT_EQ(VersionText(strings[i]).size() + 1, strings[i].valueLength);  // text and its NUL
    }

    if (std::wstring(which.copyright) != L"© Kelto authors") {
        EXPECT_EQ(0u, std::wstring(which.copyright).find(L"© 20")) << "a copyright with its year";
    }

    std::vector<VersionNode> vars = VersionChildren(blocks[1]);
    ASSERT_EQ(1u, vars.size());
    EXPECT_EQ(L"Translation", vars[0].key);
    // The value is one pair of words, language then code page. It has to name the same pair as the
    // table's key: "040904B0" goes with 0x0409 and 0x04B0.
    ASSERT_EQ(4, vars[0].valueLength);
    Reader translation = ReaderOf(vars[0].value, 4);
    EXPECT_EQ(which.language, ReadWord(translation));
    EXPECT_EQ(which.codePage, ReadWord(translation));
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, Version,
    testing::Values(
        // The window's record as it has always been: U.S. English in Unicode.
        VersionCase{"kelto", &program, L"Программа для извлечения видео с дисков от камеры SONY", L"kelto",
                    L"KELTO.EXE", L"040904B0", 0x0409, 0x04B0, L"kelto", L"© Kelto authors"},
        // The command line's in Russian, with the year of the copyright and no camera maker's name.
        VersionCase{"kelto_extract", &extractor,
                    L"Kelto для командной строки: извлечение видео из образа DVD, записанного видеокамерой",
                    L"kelto-extract", L"KELTO-EXTRACT.EXE", L"041904E3", 0x0419, 0x04E3, L"Kelto",
                    L"" PROGRAM_COPYRIGHT_MARK}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// kelto-extract.exe's manifest, as the system reads it into an activation context.
struct ActivationContext {
    HANDLE handle;
    ActivationContext() : handle(INVALID_HANDLE_VALUE)
    {
        std::wstring source(MAX_PATH, L'\0');
        // The length -1 includes the terminating NUL in the conversion and in the returned count.
        // The path is in the ANSI code page, as the other calls on it take it.
        source.resize(MultiByteToWideChar(CP_ACP, 0, extractorPath.c_str(), -1, &source[0], MAX_PATH));
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = source.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);  // CREATEPROCESS_MANIFEST_RESOURCE_ID
        handle = CreateActCtxW(&request);
    }
    ~ActivationContext()
    {
        // A context that failed to open has nothing to release.
        if (handle != INVALID_HANDLE_VALUE) ReleaseActCtx(handle);
    }
    std::vector<BYTE> Query(ULONG infoClass) const
    {
        SIZE_T size = 0;
        // The first call has no buffer and is made only to learn the size needed. It reports
        // failure even then, so its result is ignored and the size is checked instead.
        QueryActCtxW(0, handle, NULL, infoClass, NULL, 0, &size);
        std::vector<BYTE> information(size);
        if (size == 0 || !QueryActCtxW(0, handle, NULL, infoClass, information.data(), size, &size))
            return std::vector<BYTE>();
        return information;
    }
};

TEST(Manifest, ThePromptFreeExecutionLevelOfAConsoleTool)
{
    ActivationContext context;
    ASSERT_NE(INVALID_HANDLE_VALUE, context.handle) << "the manifest does not parse (error " << GetLastError() << ")";
    std::vector<BYTE> level = context.Query(RunlevelInformationInActivationContext);
    // The exact size is required before the bytes are viewed as the structure.
    ASSERT_EQ(sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION), level.size());
    const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION* runLevel =
        reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(level.data());
    // The program runs with the rights of whoever starts it, so Windows asks for no elevation.
    EXPECT_EQ(ACTCTX_RUN_LEVEL_AS_INVOKER, runLevel->RunLevel);
    EXPECT_EQ(0u, runLevel->UiAccess);
}

TEST(Manifest, EverySystemFromVistaTo11)
{
    ActivationContext context;
    ASSERT_NE(INVALID_HANDLE_VALUE, context.handle) << "the manifest does not parse (error " << GetLastError() << ")";
    std::vector<BYTE> information = context.Query(CompatibilityInformationInActivationContext);
    ASSERT_GE(information.size(), sizeof(DWORD));
    DWORD count = 0;
    // The information begins with the number of elements. It is copied out because a byte buffer
    // promises no particular alignment.
    std::memcpy(&count, information.data(), sizeof count);
    const GUID systems[] = {
        {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}},  // Vista
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},  // 7
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},  // 8
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},  // 8.1
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},  // 10 and 11
    };
    // Together with the search below, the equal count rules out an element beyond these five.
    EXPECT_EQ(sizeof systems / sizeof systems[0], count);
    // Later systems' headers add a field to each element, so each is looked for by its GUID,
    // which the element's type follows in either layout.
    for (const GUID& system : systems) {
        const BYTE* at = std::search(information.data(), information.data() + information.size(),
                                     reinterpret_cast<const BYTE*>(&system),
                                     reinterpret_cast<const BYTE*>(&system) + sizeof system);
        // A failed search returns the end of the data, so this bound fails and the message names
        // the system. It also keeps the copy below within the buffer.
        ASSERT_LE(at + sizeof system + sizeof(DWORD), information.data() + information.size())
            << "no element for {" << std::hex << system.Data1 << "-...}";
        DWORD type = 0;
        std::memcpy(&type, at + sizeof system, sizeof type);
        EXPECT_EQ(static_cast<DWORD>(ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS), type) << std::hex << system.Data1;
    }
}

// Every resource as "type/name", ordinals as "#number".
std::string ResourceId(LPCSTR id)
{
    // Windows passes an ordinal as a pointer whose value is below 65,536. This must be tested
    // first, because such a pointer leads to no string.
    if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id));
    return id;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR type, LPSTR name, LONG_PTR found)
{
    // The LONG_PTR carries the address of Inventory's set through both callbacks. A multiset keeps
    // duplicates, so a resource present in two languages would still count once per name
    // enumerated.
    reinterpret_cast<std::multiset<std::string>*>(found)->insert(ResourceId(type) + "/" + ResourceId(name));
    return TRUE;
}

BOOL CALLBACK CollectType(HMODULE module, LPSTR type, LONG_PTR found)
{
    // Runs inside the enumeration of types, so the set is complete when EnumResourceTypesA
    // returns.
    EnumResourceNamesA(module, type, CollectName, found);
    return TRUE;
}

// The resources of a program, its icon and cursor images counted by kind.
std::multiset<std::string> Inventory(HMODULE module)
{
    std::multiset<std::string> found;
    EnumResourceTypesA(module, CollectType, reinterpret_cast<LONG_PTR>(&found));
    // The one icon and cursor image are numbered by the compiler; replace their numbers.
    std::multiset<std::string> kinds;
    for (const std::string& resource : found) {
        // Type 1 is a cursor image and 3 an icon image. The slash is part of the comparison so
        // that "#12/HAND" is not taken for type 1. A second image would add a second equal entry
        // and fail the comparison.
        if (resource.compare(0, 3, "#1/") == 0) kinds.insert("#1/image");
        else if (resource.compare(0, 3, "#3/") == 0) kinds.insert("#3/image");
        else kinds.insert(resource);
    }
    return kinds;
}

// kelto.exe has no manifest (#24), so that its window keeps the classic look.
TEST(Inventory, NothingButTheProgramsOwnResources)
{
    // The numbers are Windows' resource types: 5 dialog, 12 cursor group, 14 icon group, 16
    // version record and, below, 24 manifest.
    const std::multiset<std::string> window = {
        "#1/image",   "#3/image",  "#5/ABOUTDLG", "#5/MAINDLG",
        "#12/HAND",   "#14/CD",    "#16/#1",      "WAVE/ABOUT",
    };
    EXPECT_EQ(window, Inventory(program));
    const std::multiset<std::string> console = {"#3/image", "#14/CD", "#16/#1", "#24/#1"};
    EXPECT_EQ(console, Inventory(extractor));
}

}  // namespace

int main(int argc, char** argv)
{
    // Removes GoogleTest's own options from argv, so the count checked next is of the two paths
    // alone. It has to come first.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: resources_test KELTO.EXE KELTO-EXTRACT.EXE\n");
        // 2 sets a wrong call or an unreadable program apart from failed tests, for which
        // RUN_ALL_TESTS returns 1.
        return 2;
    }
    HMODULE* modules[] = {&program, &extractor};
    for (int i = 0; i < 2; ++i) {
        std::string path = WindowsPath(argv[1 + i]);
        *modules[i] = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        if (*modules[i] == NULL) {
            std::fprintf(stderr, "cannot load %s as a data file (error %lu)\n", path.c_str(), GetLastError());
            return 2;
        }
    }
    extractorPath = WindowsPath(argv[2]);
    int result = RUN_ALL_TESTS();
    // Everything found through FindBytes pointed into these modules, so they are released only
    // after the last test.
    FreeLibrary(extractor);
    FreeLibrary(program);
    return result;
}
