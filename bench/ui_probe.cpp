// ui_probe: kelto.exe driven through its windows during copies; prints how fast its main window answers and how long a Stop takes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_paths.h"
#include "kelto_dialogs.h"
#include "probe_round.h"
#include "probe_stats.h"
#include "resource.h"

namespace {

// Drives one kelto.exe process through a series of copy rounds and prints their timings. The paths
// are chosen once, before the first round, and RunRound relies on them and on the program being
// idle again each time. PrintRound reports a round as soon as it ends, while the figures gather in
// one vector that PrintSummary reads only if no round failed. Exit code 2 means unusable
// arguments, 1 a failed start, choice or round.
void PrintRound(int round, const RoundFigures& f)
{
    std::printf("%5d %10.1f %8zu %9.3f %9.3f %9.3f %9.2f %11.2f %9.2f  %s\n", round,
                f.outputBytes / 1048576.0, f.answerMs.size(), Percentile(f.answerMs, 0.5),
                Percentile(f.answerMs, 0.99), Percentile(f.answerMs, 1), f.stopMs, f.releaseMs, f.inputMs,
                f.problem.empty() ? "ok" : f.problem.c_str());
    // Shows the row before the next round begins, even when the output goes to a pipe or file and
    // is buffered.
    std::fflush(stdout);
}

void PrintSummary(const std::vector<RoundFigures>& rounds, double copyMs, bool overExisting)
{
    std::vector<double> answers, stops, releases, inputs;
    int unanswered = 0;
    for (const RoundFigures& f : rounds) {
        // Answers are pooled over the rounds, so their percentiles rank single sends; the Stop
        // figures have one sample per round.
        answers.insert(answers.end(), f.answerMs.begin(), f.answerMs.end());
        stops.push_back(f.stopMs);
        releases.push_back(f.releaseMs);
        inputs.push_back(f.inputMs);
        // A send that timed out has its waiting time in answerMs as well, so it also raises the
        // upper percentiles.
        unanswered += f.unanswered;
    }
    std::string title = "kelto.exe, " + std::to_string(rounds.size()) + " x " +
                        std::to_string(static_cast<int>(copyMs)) + " ms of copy, " +
                        (overExisting ? "existing output" : "new output");
    std::printf("\n%-48s %9s %9s %9s %9s\n", title.c_str(), "median", "p99", "p99.9", "max");
    std::printf("%-48s %9.3f %9.3f %9.3f %9.3f\n", "main window answers WM_NULL, ms",
                Percentile(answers, 0.5), Percentile(answers, 0.99), Percentile(answers, 0.999),
                Percentile(answers, 1));
    // With one sample per round, p99 would usually just repeat the maximum, so those columns stay
    // blank.
    std::printf("%-48s %9.2f %9s %9s %9.2f\n", "Stop press to the start label, ms",
                Percentile(stops, 0.5), "", "", Percentile(stops, 1));
    std::printf("%-48s %9.2f %9s %9s %9.2f\n", "Stop press to both files free, ms",
                Percentile(releases, 0.5), "", "", Percentile(releases, 1));
    std::printf("%-48s %9.2f %9s %9s %9.2f\n", "Stop press to the window taking input, ms",
                Percentile(inputs, 0.5), "", "", Percentile(inputs, 1));
    std::printf("%zu answers timed, %d unanswered within 10 s\n", answers.size(), unanswered);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: ui_probe KELTO.exe IMAGE OUTPUT [ROUNDS [COPY_MS [new|existing]]]\n");
        return 2;
    }
    const std::string kelto = WindowsPath(argv[1]);
    const std::string image = WindowsPath(argv[2]);
    const std::string output = WindowsPath(argv[3]);
    const int roundCount = argc > 4 ? std::atoi(argv[4]) : 7;
    const double copyMs = argc > 5 ? std::atof(argv[5]) : 1000;
    const std::string kind = argc > 6 ? argv[6] : "new";
    const bool overExisting = kind == "existing";
    // The image must hold at least one 2048-byte block. Text that is no number becomes 0 in atoi
    // and atof, so it is turned down here too.
    if (FileSize(image) < 2048 || roundCount < 1 || copyMs <= 0 || (!overExisting && kind != "new")) {
        std::fprintf(stderr, "ui_probe: need an image, at least one round and a copy time\n");
        return 2;
    }

    // The output chooser would ask before replacing a file; each round makes its own.
    DeleteFileA(output.c_str());
    KeltoApp app;
    if (!StartKelto(app, kelto, FolderOf(output))) {
        std::fprintf(stderr, "ui_probe: no main window from %s\n", kelto.c_str());
        return 1;
    }
    if (!Choose(app, IDC_BTN_IMAGE, IDC_EDIT_IMAGE, image) ||
        !Choose(app, IDC_BTN_VIDEO, IDC_EDIT_VIDEO, output)) {
        std::fprintf(stderr, "ui_probe: the choosers did not take the paths\n");
        EndKelto(app);
        return 1;
    }

    std::printf("%5s %10s %8s %9s %9s %9s %9s %11s %9s\n", "round", "copied MiB", "answers",
                "median ms", "p99 ms", "max ms", "stop ms", "released ms", "input ms");
    std::vector<RoundFigures> rounds;
    bool allPassed = true;
    for (int round = 1; round <= roundCount; ++round) {
        rounds.push_back(RunRound(app, image, output, copyMs, overExisting));
        PrintRound(round, rounds.back());
        // A failed round can leave the copy running or the button pushed, and the next round needs
        // an idle program.
        if (!rounds.back().problem.empty()) {
            allPassed = false;
            break;
        }
    }
    // The program goes first: a job still running holds the output without sharing, and the
    // deletion would fail.
    EndKelto(app);
    DeleteFileA(output.c_str());
    // Figures a failed round never reached stay 0 and would pull the medians down.
    if (allPassed) PrintSummary(rounds, copyMs, overExisting);
    return allPassed ? 0 : 1;
}
