// Hostile and unlucky situations run against the real program: the box the user sees, and nothing of theirs lost.
#include <cstdio>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "test_files.h"
#include "work_files.h"

namespace {

const std::uint64_t GIB = std::uint64_t(1) << 30;

// The drive that CTest's fixture maps onto a folder that holds full.vob, a
// link to /dev/full, and, where it could be mounted, disk\, a small file
// system full but for one page (full_drive.sh).
const std::string FULL_DRIVE = FULL_DRIVE_LETTER ":";
const std::string FULL_DEVICE_OUTPUT = FULL_DRIVE + "\\full.vob";
const std::string FULL_DISK_OUTPUT = FULL_DRIVE + "\\disk\\video.vob";

// What else happens between choosing the files and Start.
enum Twist {
    NO_TWIST,
    IMAGE_READ_ONLY,     // the image has the read-only attribute
    IMAGE_HELD,          // a player holds the image open, sharing it for reading
    OUTPUT_HELD,         // a player holds the existing output open, sharing it for reading
    OUTPUT_READ_ONLY,    // the existing output has the read-only attribute
    OUTPUT_FOLDER_GONE,  // the output's folder is deleted once the output is chosen
    WINDOW_CLOSED,       // the main window is closed once the copy has begun
};

// The output before the run.
enum Before {
    NEW_OUTPUT,    // no such file
    OLD_VIDEO,     // an earlier video, which the user agrees to replace
    THE_IMAGE,     // the image itself, under some spelling
    A_DEVICE,      // a device name, which the chooser takes for a file that is there
};

// The output after the run.
enum After {
    NO_OUTPUT,     // no such file
    UNCHANGED,     // the file that was there, byte for byte
    FULL_DEVICE,   // still the full device, which keeps no byte
    DEVICE,        // a device name, which no file took (the listing shows none appeared)
    VIDEO,         // the image from its first marker block to its end
    VIDEO_PREFIX,  // a beginning of that, not empty
};

struct FaultCase {
    const char* name;
    const char* image;          // below the case's folder
    std::uint64_t zerosBefore;  // a hole of zeros at the image's start, no marker in it
    const char* layout;         // then these blocks (BuildImage); "" for none
    std::uint64_t zerosAfter;   // then a hole of zeros to the end
    const char* output;         // below the case's folder, or a path with a drive
    Before before;
    Twist twist;
    const char* message;  // the one box the run shows; NULL for none
    After after;
    bool checkedFromLinux;  // kept afterwards for the check of the names on the disk
};

// Failures name the case rather than its bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// The Cyrillic names are also in CMakeLists.txt, whose check looks for them in UTF-8 on the disk.
const FaultCase kFaultCases[] = {
    {"no_marker", "disc.nrg", 0, "o.o.o...o", 0, "video.vob", NEW_OUTPUT, NO_TWIST,
     MSG_NO_VIDEO_FOUND, NO_OUTPUT, false},
    {"empty_image", "disc.nrg", 0, "", 0, "video.vob", NEW_OUTPUT, NO_TWIST, MSG_NO_VIDEO_FOUND,
     NO_OUTPUT, false},
    // The user agreed to replace an earlier video, but the image gives none:
    // the earlier one stays as it was.
    {"no_marker_over_an_old_video", "disc.nrg", 0, "o.o.o...o", 0, "video.vob", OLD_VIDEO, NO_TWIST,
     MSG_NO_VIDEO_FOUND, UNCHANGED, false},
    {"marker_past_4_gib", "disc.nrg", 4 * GIB + 2048, "o.M..o.", 0, "video.vob", NEW_OUTPUT,
     NO_TWIST, NULL, VIDEO, false},
    {"cyrillic_names", "Видео с камеры\\Отпуск на море.nrg", 0, "..M...", 0,
     "Мои фильмы\\Лето, день первый.vob", NEW_OUTPUT, NO_TWIST, NULL, VIDEO, true},
    {"spaces_in_names", "folder  with  spaces\\ my disc image.nrg", 0, ".M..", 0,
     " out  put\\my  video .vob", NEW_OUTPUT, NO_TWIST, NULL, VIDEO, false},
    {"image_read_only", "disc.nrg", 0, "M..", 0, "video.vob", NEW_OUTPUT, IMAGE_READ_ONLY, NULL,
     VIDEO, false},
    {"output_folder_gone", "disc.nrg", 0, "M..", 0, "gone\\video.vob", NEW_OUTPUT,
     OUTPUT_FOLDER_GONE, MSG_WRITE_OPEN_FAILED, NO_OUTPUT, false},
    // A folder in which no one, not even root, can make a file: Linux's /sys.
    {"output_folder_read_only", "disc.nrg", 0, "M..", 0, "Z:\\sys\\kernel\\video.vob", NEW_OUTPUT,
     NO_TWIST, MSG_WRITE_OPEN_FAILED, NO_OUTPUT, false},
    {"output_read_only", "disc.nrg", 0, "M..", 0, "video.vob", OLD_VIDEO, OUTPUT_READ_ONLY,
     MSG_WRITE_OPEN_FAILED, UNCHANGED, false},
    {"image_held_by_another_program", "disc.nrg", 0, "M..", 0, "video.vob", NEW_OUTPUT,
     IMAGE_HELD, MSG_READ_OPEN_FAILED, NO_OUTPUT, false},
    {"output_held_by_another_program", "disc.nrg", 0, "M..", 0, "video.vob", OLD_VIDEO,
     OUTPUT_HELD, MSG_WRITE_OPEN_FAILED, UNCHANGED, false},
    // A disk with room for two blocks: they stay, and the write after them fails.
    {"disk_full", "disc.nrg", 0, ".M..", 0, FULL_DISK_OUTPUT.c_str(), NEW_OUTPUT, NO_TWIST,
     MSG_WRITE_FAILED, VIDEO_PREFIX, false},
    // Devices take no video. The chooser takes /dev/full for no file at all,
    // and asks nothing; DOS device names are devices under any extension.
    {"output_is_a_device", "disc.nrg", 0, ".M..", 0, FULL_DEVICE_OUTPUT.c_str(), NEW_OUTPUT, NO_TWIST,
     MSG_WRITE_OPEN_FAILED, FULL_DEVICE, false},
    {"output_is_nul", "disc.nrg", 0, ".M..", 0, "nul.vob", A_DEVICE, NO_TWIST, MSG_WRITE_OPEN_FAILED,
     DEVICE, false},
    {"output_is_aux", "disc.nrg", 0, ".M..", 0, "aux.vob", A_DEVICE, NO_TWIST, MSG_WRITE_OPEN_FAILED,
     DEVICE, false},
    {"output_is_the_image", "disc.nrg", 0, "M..", 0, "disc.nrg", THE_IMAGE, NO_TWIST,
     MSG_WRITE_OPEN_FAILED, UNCHANGED, false},
    {"output_is_the_image_in_capitals", "disc.nrg", 0, "M..", 0, "DISC.NRG", THE_IMAGE,
     NO_TWIST, MSG_WRITE_OPEN_FAILED, UNCHANGED, false},
    // A marker and 1 GiB of zeros, so that the close comes in the middle of the copy.
    {"window_closed_during_the_copy", "disc.nrg", 0, "M", GIB, "video.vob", NEW_OUTPUT,
     WINDOW_CLOSED, NULL, VIDEO_PREFIX, false},
};

bool HasDrive(const std::string& path)
{
    return path.size() > 1 && path[1] == ':';
}

// The folders a run could write to: the case's own (the program's current
// folder, the image's and the output's) and the full drive.
std::vector<std::string> ListFolders(const std::string& caseFolder)
{
    std::vector<std::string> all;
    for (const std::string& name : ListTree(caseFolder)) all.push_back(name);
    for (const std::string& name : ListTree(FULL_DRIVE)) all.push_back(FULL_DRIVE + "\\" + name);
    std::sort(all.begin(), all.end());
    return all;
}

// `listing` with `name` and the folders above it, sorted as ListTree sorts;
// a drive's root ("X:\\") is no entry of it.
std::vector<std::string> WithFile(std::vector<std::string> listing, const std::string& name)
{
    for (std::string::size_type at = name.find('\\', HasDrive(name) ? 3 : 0); at != std::string::npos;
         at = name.find('\\', at + 1)) {
        listing.push_back(name.substr(0, at + 1));
    }
    listing.push_back(name);
    std::sort(listing.begin(), listing.end());
    listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
    return listing;
}

bool IsReadOnly(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::uint64_t FirstMarkerAt(const FaultCase& c)
{
    return c.zerosBefore + std::string(c.layout).find('M') * std::uint64_t(2048);
}

class Faults : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        const FaultCase& c = GetParam();
        folder = WorkPath(c.name);
        image = folder + "\\" + c.image;
        output = HasDrive(c.output) ? c.output : folder + "\\" + c.output;
        RemoveTree(folder);
    }
    void TearDown() override
    {
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EndKelto(app);
        if (!HasFailure() && !GetParam().checkedFromLinux) RemoveTree(folder);
    }

    // The image, an earlier video, and the attributes that the case gives them.
    void MakeFiles()
    {
        const FaultCase& c = GetParam();
        ASSERT_TRUE(MakeFolders(FolderOf(image)));
        ASSERT_TRUE(MakeFolders(FolderOf(output)));
        // Every image but the empty one ends in a short block.
        const std::vector<unsigned char> blocks =
            *c.layout == '\0' ? std::vector<unsigned char>() : BuildImage(c.layout, 300);
        const std::uint64_t size = c.zerosBefore + blocks.size() + c.zerosAfter;
        WriteSparseFile(image, size, {{c.zerosBefore, blocks}});
        ASSERT_EQ(static_cast<long long>(size), FileSize(image)) << "cannot make " << image;
        if (c.before == OLD_VIDEO) WriteWholeFile(output, BuildImage("M.M.", 77));
        if (c.twist == IMAGE_READ_ONLY) {
            ASSERT_TRUE(SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.twist == OUTPUT_READ_ONLY) {
            ASSERT_TRUE(SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_READONLY));
        }
    }

    // What happens between choosing the files and Start.
    void ApplyTwist()
    {
        const FaultCase& c = GetParam();
        if (c.twist == OUTPUT_FOLDER_GONE) {
            RemoveTree(FolderOf(output));
            ASSERT_FALSE(FileExists(FolderOf(output)));
        }
        if (c.twist == IMAGE_HELD || c.twist == OUTPUT_HELD) {
            holder = CreateFileA((c.twist == IMAGE_HELD ? image : output).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        }
    }

    // Start, and what the user sees: the case's one box, no box, or the program's end.
    void StartAndWatch()
    {
        const FaultCase& c = GetParam();
        Press(app, IDC_BTN_START);
        if (c.twist == WINDOW_CLOSED) {
            ASSERT_TRUE(WaitUntil([&] { return FileSize(output) > 0; }));
            PostMessageA(app.main, WM_CLOSE, 0, 0);
            DWORD exitCode = 1;
            ASSERT_TRUE(WaitForExit(app, &exitCode));
            EXPECT_EQ(0u, exitCode);
        } else if (c.message != NULL) {
            SeenBox box;
            ASSERT_TRUE(TakeMessageBox(app, &box)) << "no box; expected " << c.message;
            EXPECT_EQ(c.message, box.text);
            EXPECT_EQ(TITLE, box.caption);
            EXPECT_TRUE(box.ownedByMainWindow);
            EXPECT_TRUE(WorkerEndsWithoutAnotherBox(app, &box)) << "one box only";
        } else {
            ASSERT_TRUE(WaitForRunToEnd(app, output, image));
        }
        if (holder != INVALID_HANDLE_VALUE) {
            CloseHandle(holder);
            holder = INVALID_HANDLE_VALUE;
        }
    }

    // The output as the case leaves it; `sumBefore` is its checksum before Start.
    void CheckOutput(std::uint64_t sumBefore)
    {
        const FaultCase& c = GetParam();
        const long long size = FileSize(output);
        const std::uint64_t markerAt = c.after == VIDEO || c.after == VIDEO_PREFIX ? FirstMarkerAt(c) : 0;
        const std::uint64_t video = FileSize(image) - markerAt;
        switch (c.after) {
        case NO_OUTPUT:
            EXPECT_FALSE(FileExists(output));
            break;
        case UNCHANGED:
            EXPECT_EQ(sumBefore, FileChecksum(output)) << "the file that was there changed";
            break;
        case FULL_DEVICE:
            // Wine gives no attributes for a character device, as it would for a
            // file put in its place; the link itself is checked from Linux afterwards.
            EXPECT_EQ(-1, size) << "full.vob is no longer the device";
            break;
        case DEVICE:
            break;
        case VIDEO:
            EXPECT_EQ(static_cast<long long>(video), size);
            EXPECT_TRUE(SameBytes(image, markerAt, output, video))
                << "the output must be the image from its first marker block on";
            break;
        case VIDEO_PREFIX:
            EXPECT_GT(size, 0);
            EXPECT_LT(size, static_cast<long long>(video)) << "the close came after the copy";
            EXPECT_TRUE(SameBytes(image, markerAt, output, size))
                << "the output must be a beginning of the video";
            break;
        }
    }

    std::string folder;  // the case's own, the program's current folder
    std::string image;
    std::string output;
    KeltoApp app;
    HANDLE holder = INVALID_HANDLE_VALUE;  // the other program's handle
};

TEST_P(Faults, TheUserSeesOneMessageAndLosesNothing)
{
    const FaultCase& c = GetParam();
    if (c.output == FULL_DISK_OUTPUT && !FileExists(FULL_DRIVE + "\\disk\\filler")) {
        GTEST_SKIP() << "no small disk to fill: mounting one needs root";
    }
    ASSERT_NO_FATAL_FAILURE(MakeFiles());
    if (c.twist == OUTPUT_READ_ONLY && OpensAlone(output, GENERIC_WRITE)) {
        GTEST_SKIP() << "this system lets its user write to read-only files (Wine run as root does)";
    }
    ASSERT_TRUE(StartKelto(app, keltoPath, folder));
    ASSERT_TRUE(Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, image));
    ASSERT_TRUE(Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, output, c.before != NEW_OUTPUT));
    ASSERT_NO_FATAL_FAILURE(ApplyTwist());

    const std::vector<std::string> listingBefore = ListFolders(folder);
    const std::uint64_t imageSum = FileChecksum(image);
    ASSERT_NE(0u, imageSum);
    const std::uint64_t outputSum = c.after == UNCHANGED ? FileChecksum(output) : 0;

    ASSERT_NO_FATAL_FAILURE(StartAndWatch());

    // Nothing lost: the image as it was, and no file but the output appeared.
    EXPECT_EQ(imageSum, FileChecksum(image)) << "the image changed";
    const bool newFile = c.before == NEW_OUTPUT && (c.after == VIDEO || c.after == VIDEO_PREFIX);
    EXPECT_EQ(newFile ? WithFile(listingBefore, c.output) : listingBefore, ListFolders(folder));
    if (c.twist == IMAGE_READ_ONLY) {
        EXPECT_TRUE(IsReadOnly(image));
    }
    if (c.twist == OUTPUT_READ_ONLY) {
        EXPECT_TRUE(IsReadOnly(output));
    }
    CheckOutput(outputSum);
    if (IsRunning(app)) {
        EXPECT_FALSE(MessageBoxShown(app)) << "a box after the run";
        EXPECT_EQ(START_LABEL, ControlText(app, IDC_BTN_START));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
