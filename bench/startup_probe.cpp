// startup_probe: kelto.exe's time to its main window and memory, with and without its first loads.
//
// startup_probe KELTO.exe WORK_FOLDER ROUNDS [NAME...]
//
// NAME... are the DLLs that kelto.exe loads first. The probe makes copies of
// it in WORK_FOLDER in which the names are spoilt, so that those loads fail
// as for a DLL the system lacks: one with all of them spoilt (the program as
// it was before them), one for each name with only that one left, and the
// program as built. Each round starts every copy once, in turn, and times
// from CreateProcess to its main window shown; once the window waits for
// input, it reads the process's working set, private bytes and modules.
// Before all that, it times the loads themselves, as kelto.exe makes them,
// in its own process, where none of them is loaded yet.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e_paths.h"
#include "kelto_app.h"
#include "probe_clock.h"
#include "probe_stats.h"
#include "spoilt_copy.h"
#include "system_library_win32.h"
#include "wait_until.h"

namespace {

struct Variant {
    std::string label;
    std::string program;
    std::vector<double> windowMs;
    std::vector<double> workingSetKib;
    std::vector<double> privateKib;
    std::vector<double> modules;
};

// Starts the program in its folder and waits for its main window, timing
// the wait by a poll every millisecond; false when no window came.
bool StartTimed(KeltoApp& app, const std::string& program, double* windowMs)
{
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    const double start = NowMs();
    if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL,
                        FolderOf(program).c_str(), &startup, &app.process)) {
        return false;
    }
    const double limit = start + WAIT_LIMIT_MS;
    while (NowMs() < limit && IsRunning(app)) {
        std::vector<HWND> mains = WindowsOfClass(app, "microdlg");
        if (!mains.empty()) {
            *windowMs = NowMs() - start;
            app.main = mains[0];
            return true;
        }
        Sleep(1);
    }
    return false;
}

size_t ModulesOfThisProcess()
{
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) return 0;
    return bytes / sizeof modules[0];
}

bool RunOnce(Variant& variant)
{
    KeltoApp app;
    double windowMs = 0;
    bool started = StartTimed(app, variant.program, &windowMs);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    bool measured = started && WaitForInputIdle(app.process.hProcess, WAIT_LIMIT_MS) == 0 &&
                    GetProcessMemoryInfo(app.process.hProcess, &memory, sizeof memory);
    size_t modules = measured ? LoadedModules(app).size() : 0;
    EndKelto(app);
    if (!measured) {
        std::fprintf(stderr, "startup_probe: %s gave no main window or no figures\n",
                     variant.program.c_str());
        return false;
    }
    variant.windowMs.push_back(windowMs);
    variant.workingSetKib.push_back(memory.WorkingSetSize / 1024.0);
    // The commit charge: the private bytes (Wine leaves PrivateUsage 0).
    variant.privateKib.push_back(memory.PagefileUsage / 1024.0);
    variant.modules.push_back(static_cast<double>(modules));
    return true;
}

// The copies to compare, made in `folder`, each in a folder of its own.
bool MakeVariants(const std::string& kelto, const std::string& folder,
                  const std::vector<std::string>& names, std::vector<Variant>* variants)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> plans;
    if (!names.empty()) plans.push_back({"none (as before)", names});
    for (const std::string& name : names) {
        std::vector<std::string> others;
        for (const std::string& other : names) {
            if (other != name) others.push_back(other);
        }
        plans.push_back({name + " alone", others});
    }
    plans.push_back({names.empty() ? "as given" : "all (as built)", {}});
    for (size_t i = 0; i < plans.size(); ++i) {
        std::string variantFolder = folder + "\\" + std::to_string(i);
        CreateDirectoryA(folder.c_str(), NULL);
        CreateDirectoryA(variantFolder.c_str(), NULL);
        Variant variant;
        variant.label = plans[i].first;
        variant.program = variantFolder + "\\kelto.exe";
        std::string problem;
        if (!CopyWithNamesSpoilt(kelto, variant.program, plans[i].second, &problem)) {
            std::fprintf(stderr, "startup_probe: %s\n", problem.c_str());
            return false;
        }
        variants->push_back(variant);
    }
    return true;
}

// Each DLL loaded as kelto.exe loads it, in the same order, timed.
void TimeTheLoads(const std::vector<std::string>& names)
{
    if (names.empty()) return;
    std::printf("\n%-28s %8s %8s\n", "LoadSystemLibrary, first", "ms", "modules");
    for (const std::string& name : names) {
        size_t before = ModulesOfThisProcess();
        double start = NowMs();
        HMODULE module = LoadSystemLibrary(name.c_str());
        double ms = NowMs() - start;
        std::printf("%-28s %8.2f %+8d%s\n", name.c_str(), ms,
                    static_cast<int>(ModulesOfThisProcess()) - static_cast<int>(before),
                    module == NULL ? "  (not found)" : "");
    }
}

void PrintFigures(const std::vector<Variant>& variants, int rounds)
{
    std::printf("\nkelto.exe started %d times in each way; medians, the time also with its least "
                "and most\n", rounds);
    std::printf("%-28s %26s %12s %12s %8s\n", "DLLs loaded first", "to the main window, ms",
                "working set", "private", "modules");
    std::printf("%-28s %8s %8s %8s %12s %12s %8s\n", "", "median", "min", "max", "KiB", "KiB", "");
    for (const Variant& v : variants) {
        std::printf("%-28s %8.1f %8.1f %8.1f %12.0f %12.0f %8.0f\n", v.label.c_str(),
                    Percentile(v.windowMs, 0.5), Percentile(v.windowMs, 0),
                    Percentile(v.windowMs, 1), Percentile(v.workingSetKib, 0.5),
                    Percentile(v.privateKib, 0.5), Percentile(v.modules, 0.5));
    }
    if (variants.size() < 2) return;
    const Variant& before = variants.front();
    std::printf("the medians against \"%s\":\n", before.label.c_str());
    for (size_t i = 1; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        std::printf("%-28s %+8.1f %8s %8s %+12.0f %+12.0f %+8.0f\n", v.label.c_str(),
                    Percentile(v.windowMs, 0.5) - Percentile(before.windowMs, 0.5), "", "",
                    Percentile(v.workingSetKib, 0.5) - Percentile(before.workingSetKib, 0.5),
                    Percentile(v.privateKib, 0.5) - Percentile(before.privateKib, 0.5),
                    Percentile(v.modules, 0.5) - Percentile(before.modules, 0.5));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_probe KELTO.exe WORK_FOLDER ROUNDS [NAME...]\n");
        return 2;
    }
    const std::string kelto = WindowsPath(argv[1]);
    const std::string folder = WindowsPath(argv[2]);
    const int rounds = std::atoi(argv[3]);
    const std::vector<std::string> names(argv + 4, argv + argc);
    std::vector<Variant> variants;
    if (rounds < 1 || !MakeVariants(kelto, folder, names, &variants)) return 2;
    TimeTheLoads(names);

    // One start of each first, not counted: the files into the cache.
    for (Variant& v : variants) {
        if (!RunOnce(v)) return 1;
        v = Variant{v.label, v.program, {}, {}, {}, {}};
    }
    // Each round starts with another copy, so that none always comes first.
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < variants.size(); ++i) {
            if (!RunOnce(variants[(round + i) % variants.size()])) return 1;
        }
    }
    PrintFigures(variants, rounds);
    return 0;
}
