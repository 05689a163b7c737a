// DLLs planted beside the programs and in the image's folder: none of them runs, also as on older systems, and the road works as usual.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "image_builder.h"
#include "kelto_dialogs.h"
#include "kelto_fixture.h"
#include "planting.h"
#include "recorder_log.h"
#include "spoilt_copy.h"
#include "test_files.h"
#include "work_files.h"

namespace {

// Wine's sound drivers, which its sound system picks by name from a list of
// its own. Windows picks its sound drivers and codecs so too, under names
// that differ by system; the program cannot load them first, and where the
// search is not narrowed they come from the program's folder (the README
// says so). They are planted only where the search is narrowed.
const std::vector<std::string> DRIVERS_PICKED_FROM_A_LIST = {"winealsa.drv", "winepulse.drv"};

// A fresh folder that holds the planted DLLs, the sound drivers among them
// when `withDrivers`.
bool MakePlantedFolder(const std::string& folder, bool withDrivers)
{
    RemoveTree(folder);
    if (!MakeFolders(folder)) return false;
    for (const std::string& name : plantedNames) {
        if (!withDrivers && std::count(DRIVERS_PICKED_FROM_A_LIST.begin(),
                                       DRIVERS_PICKED_FROM_A_LIST.end(), name) != 0) {
            continue;
        }
        std::string from = plantedFolder + "\\" + name;
        if (!CopyFileA(from.c_str(), (folder + "\\" + name).c_str(), FALSE)) return false;
    }
    return true;
}

// The markers that planted DLLs left on loading, each with the process that loaded it.
std::vector<std::string> MarkersIn(const std::vector<std::string>& folders)
{
    const std::string suffix = ".loaded";
    std::vector<std::string> markers;
    for (const std::string& folder : folders) {
        for (const std::string& name : ListTree(folder)) {
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            std::vector<unsigned char> host = ReadWholeFile(folder + "\\" + name);
            markers.push_back(folder + "\\" + name + " (in " + std::string(host.begin(), host.end()) + ")");
        }
    }
    return markers;
}

std::string Lowered(std::string text)
{
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

bool HasModule(const KeltoApp& app, const std::string& fileName)
{
    for (const std::string& path : LoadedModules(app)) {
        if (Lowered(path.substr(path.find_last_of('\\') + 1)) == Lowered(fileName)) return true;
    }
    return false;
}

// The modules of the program's process that come neither from the system
// folder nor are the program itself.
std::vector<std::string> ModulesFromElsewhere(const KeltoApp& app, const std::string& program)
{
    char system[MAX_PATH];
    UINT length = GetSystemDirectoryA(system, MAX_PATH);
    const std::string systemFolder = Lowered(std::string(system, length));
    std::vector<std::string> elsewhere;
    std::vector<std::string> modules = LoadedModules(app);
    if (modules.empty()) elsewhere.push_back("<the modules could not be read>");
    for (const std::string& path : modules) {
        if (Lowered(FolderOf(path)) != systemFolder && Lowered(path) != Lowered(program)) {
            elsewhere.push_back(path);
        }
    }
    return elsewhere;
}

void PutLittleEndian(std::vector<unsigned char>* bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) bytes->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A tenth of a second of silence, 8-bit PCM at 8000 samples a second.
std::vector<unsigned char> SilentWave()
{
    const std::uint32_t samples = 800;
    std::vector<unsigned char> wave = {'R', 'I', 'F', 'F'};
    PutLittleEndian(&wave, 36 + samples, 4);
    for (char c : std::string("WAVEfmt ")) wave.push_back(c);
    PutLittleEndian(&wave, 16, 4);    // format chunk size
    PutLittleEndian(&wave, 1, 2);     // PCM
    PutLittleEndian(&wave, 1, 2);     // one channel
    PutLittleEndian(&wave, 8000, 4);  // samples a second
    PutLittleEndian(&wave, 8000, 4);  // bytes a second
    PutLittleEndian(&wave, 1, 2);     // bytes a sample
    PutLittleEndian(&wave, 8, 2);     // bits a sample
    for (char c : std::string("data")) wave.push_back(c);
    PutLittleEndian(&wave, samples, 4);
    wave.insert(wave.end(), samples, 0x80);
    return wave;
}

// The chooser behind `buttonId` lists everything in `folder`, a folder of
// planted DLLs, and then accepts `path`, which the field then shows.
bool ChooseAfterListing(const KeltoApp& app, int buttonId, int fieldId, const std::string& folder,
                        const std::string& path)
{
    HWND chooser = OpenChooser(app, buttonId);
    if (chooser == NULL) return false;
    if (!ShowFolder(chooser, folder, static_cast<int>(ListTree(folder).size()))) {
        ADD_FAILURE() << "the chooser never listed " << folder;
        return false;
    }
    if (!AcceptChooser(chooser, path)) return false;
    return WaitUntil([&] { return ControlText(app, fieldId) == path; });
}

struct Road {
    std::string program;
    std::string programFolder;
    std::string helpFile;
    std::string imagePath;
    std::string videoPath;
    std::vector<unsigned char> image;
};

// Start, both choosers, an extraction with its sound, the About box with its
// sound and Help: everything that makes the program or the system load a
// DLL by name. The extraction comes before the About box so that each sound
// is seen reaching the sound system on its own.
void WalkTheRoad(KeltoApp& app, const Road& road)
{
    ASSERT_TRUE(StartKelto(app, road.program, road.programFolder)) << "no main window";
    // Each chooser first lists a folder that holds the planted DLLs, which
    // has the shell draw their entries. From the choosers on, the current
    // folder is the image's.
    ASSERT_TRUE(ChooseAfterListing(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, road.programFolder,
                                   road.imagePath));
    ASSERT_TRUE(ChooseAfterListing(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, FolderOf(road.imagePath),
                                   road.videoPath));

    Press(app, IDC_BTN_START);
    ASSERT_TRUE(WaitForRunToEnd(app, road.videoPath, road.imagePath));
    EXPECT_TRUE(TailFrom(road.image, 2 * 2048) == ReadWholeFile(road.videoPath));
    // "tada.wav" lies in the current folder. mmdevapi is Wine's sound system,
    // loaded by the thread that plays the sound.
    EXPECT_TRUE(WaitUntil([&] { return HasModule(app, "mmdevapi.dll"); }))
        << "the completion sound never reached the sound system";

    HWND box = OpenAboutBox(app);
    ASSERT_NE(nullptr, box);
    // The About sound is Microsoft ADPCM, which its decoder turns into PCM.
    EXPECT_TRUE(WaitUntil([&] { return HasModule(app, "msadp32.acm"); }))
        << "the About sound never reached its decoder";
    PostMessageA(box, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));

    ClearRecorderLog();
    Press(app, IDC_BTN_HELP);
    EXPECT_TRUE(WaitUntil([&] { return !RecordedTargets().empty(); })) << "Help opened nothing";
    ASSERT_TRUE(WaitForRecordersToEnd());
    EXPECT_EQ(std::vector<std::string>{road.helpFile}, RecordedTargets());

    EXPECT_EQ(std::vector<std::string>(), ModulesFromElsewhere(app, road.program));
    EXPECT_TRUE(IsRunning(app));
}

// The system the program runs on, as far as where DLLs come from goes: the
// calls of kernel32's that start-up looks up by name to narrow the search
// and that this system lacks.
struct System {
    const char* name;
    std::vector<std::string> missingCalls;
};

void PrintTo(const System& system, std::ostream* out) { *out << system.name; }

const System SYSTEMS[] = {
    // Windows 8 and later, 7 with update KB2533623, and Wine.
    {"WithSetDefaultDllDirectories", {}},
    // Windows 7 without update KB2533623; also Vista, where the program does
    // not use the call even with the update.
    {"WithoutSetDefaultDllDirectories", {"SetDefaultDllDirectories"}},
    // Older than any system the program starts on (XP SP1 brought
    // SetDllDirectoryA): nothing narrows the search at all.
    {"WithNeitherCall", {"SetDefaultDllDirectories", "SetDllDirectoryA"}},
};

// Copies the program `from` to `to` as it would run on `system`: the look-up
// name of each call that the system lacks is spoilt in the copy, so that
// GetProcAddress finds no such function.
bool CopyAsOn(const System& system, const std::string& from, const std::string& to)
{
    std::string problem;
    if (CopyWithNamesSpoilt(from, to, system.missingCalls, &problem)) return true;
    ADD_FAILURE() << problem;
    return false;
}

class PlantingOn : public ::testing::TestWithParam<System> {
protected:
    void TearDown() override { EndKelto(app); }
    // A work folder of this system's own: "WithNeitherCall_disc".
    std::string FolderFor(const char* use) const
    {
        return WorkPath(std::string(GetParam().name) + "_" + use);
    }
    KeltoApp app;
};

TEST_P(PlantingOn, NoneRunsInTheWindowedProgram)
{
    Road road;
    road.programFolder = FolderFor("downloads");
    const std::string discFolder = FolderFor("disc");
    const bool narrowed = GetParam().missingCalls.empty();
    ASSERT_TRUE(MakePlantedFolder(road.programFolder, narrowed));
    ASSERT_TRUE(MakePlantedFolder(discFolder, narrowed));
    road.program = road.programFolder + "\\kelto.exe";
    road.helpFile = road.programFolder + "\\kelto.chm";
    ASSERT_TRUE(CopyAsOn(GetParam(), keltoPath, road.program)) << keltoPath;
    WriteWholeFile(road.helpFile, {'h', 'e', 'l', 'p'});
    road.imagePath = discFolder + "\\disc.nrg";
    road.videoPath = discFolder + "\\disc.vob";
    road.image = BuildImage("..M..o.", 700);
    WriteWholeFile(road.imagePath, road.image);
    WriteWholeFile(discFolder + "\\tada.wav", SilentWave());

    WalkTheRoad(app, road);
    EndKelto(app);
    EXPECT_EQ(std::vector<std::string>(), MarkersIn({road.programFolder, discFolder}));
}

TEST_P(PlantingOn, NoneRunsInTheCommandLineProgram)
{
    const std::string programFolder = FolderFor("cli_downloads");
    const std::string discFolder = FolderFor("cli_disc");
    ASSERT_TRUE(MakePlantedFolder(programFolder, true));
    ASSERT_TRUE(MakePlantedFolder(discFolder, true));
    const std::string program = programFolder + "\\kelto-extract.exe";
    ASSERT_TRUE(CopyAsOn(GetParam(), extractPath, program)) << extractPath;
    std::vector<unsigned char> image = BuildImage(".M.o.", 300);
    WriteWholeFile(discFolder + "\\disc.nrg", image);

    // Run from the image's folder, as a user who went there first would.
    std::string commandLine = "\"" + program + "\" -q disc.nrg disc.vob";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL,
                               discFolder.c_str(), &startup, &process));
    DWORD exitCode = 0xFFFFFFFF;
    bool ended = WaitForSingleObject(process.hProcess, WAIT_LIMIT_MS) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_TRUE(ended);
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(TailFrom(image, 1 * 2048) == ReadWholeFile(discFolder + "\\disc.vob"));
    EXPECT_EQ(std::vector<std::string>(), MarkersIn({programFolder, discFolder}));
}

INSTANTIATE_TEST_SUITE_P(Systems, PlantingOn, ::testing::ValuesIn(SYSTEMS),
                         [](const ::testing::TestParamInfo<System>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
