// Sampling, speed and the redrawn line.
#include "progress_meter.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "console.h"
#include "progress_line.h"
#include "ticker.h"

namespace {

using Clock = std::chrono::steady_clock;

const unsigned REFRESH_MS = 250;

// How often the end of the live line looks for a stop while it waits for a
// drawing stuck in its write.
const unsigned STOP_LOOK_MS = 50;

struct ProgressSample {
    Clock::time_point at;
    std::int64_t done;
};

const int SPEED_SAMPLES = 9;  // two seconds of samples at four a second

struct ProgressMeter {
    const std::atomic<bool>* stopRequested;
    const CopyCounts* counts;
    bool videoOnly;
    BlockFile image;
    bool positionTellsRead;  // a file or a disk
    std::int64_t imageSize;
    std::atomic<bool> videoFound;
    bool live;      // the line is redrawn by the ticker
    bool leftStuck; // the ticker was left in a write that did not return
    Clock::time_point start;
    std::size_t shownCharacters;  // of the line now on the terminal
    ProgressSample samples[SPEED_SAMPLES];
    int sampleCount;
};

ProgressMeter meter;

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// How far the run has come: a file's or a disk's position, or what the
// reads delivered where the position tells nothing (a pipe, /dev/zero).
std::int64_t DoneSoFar()
{
    std::int64_t at = meter.positionTellsRead ? CurrentOffset(meter.image) : -1;
    return at >= 0 ? at : static_cast<std::int64_t>(BytesDelivered());
}

ProgressFigures Measure(bool final)
{
    Clock::time_point now = Clock::now();
    ProgressFigures figures = {};
    figures.searching = !meter.videoFound.load();
    figures.imageSize = meter.imageSize;
    // What the copier wrote, whatever the output: a file, a pipe, a device.
    figures.copied = figures.searching ? 0 : static_cast<std::int64_t>(meter.counts->bytesWritten.load());
    figures.imageDone = DoneSoFar();
    figures.unreadableBlocks = static_cast<std::int64_t>(meter.counts->unreadableBlocks.load());
    figures.leftOut = meter.videoOnly ? static_cast<std::int64_t>(meter.counts->leftOutBytes.load()) : -1;
    figures.bytesPerSecond = -1;
    figures.seconds = -1;
    figures.final = final;

    if (final) {
        double taken = SecondsBetween(meter.start, now);
        if (figures.imageDone >= 0 && taken > 0) {
            figures.bytesPerSecond = static_cast<std::int64_t>(static_cast<double>(figures.imageDone) / taken);
        }
        figures.seconds = static_cast<std::int64_t>(taken);
        return figures;
    }
    if (figures.imageDone < 0) return figures;

    // The speed of the last two seconds, so that it follows the disk's pace.
    if (meter.sampleCount == SPEED_SAMPLES) {
        for (int i = 1; i < SPEED_SAMPLES; ++i) meter.samples[i - 1] = meter.samples[i];
        --meter.sampleCount;
    }
    meter.samples[meter.sampleCount++] = {now, figures.imageDone};
    const ProgressSample& oldest = meter.samples[0];
    double span = SecondsBetween(oldest.at, now);
    if (meter.sampleCount < 2 || span <= 0) return figures;
    double speed = static_cast<double>(figures.imageDone - oldest.done) / span;
    figures.bytesPerSecond = static_cast<std::int64_t>(speed);
    if (speed >= 1 && figures.imageSize >= figures.imageDone) {
        figures.seconds = static_cast<std::int64_t>(static_cast<double>(figures.imageSize - figures.imageDone) / speed);
    }
    return figures;
}

// Draws the line over the one on the terminal, blanking what is left of a
// longer one. The terminal's last column is left free, since some terminals
// wrap as soon as it is written: a terminal one column wide gets nothing.
// `put` writes it: the live line's own writer on the ticker's thread.
void Redraw(ProgressFigures figures, bool (*put)(Stream, const char*))
{
    int columns = TerminalColumns(StandardError);
    if (columns == 1) return;
    std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
    std::string line = FormatProgressLine(figures, width);
    std::size_t characters = CharacterCount(line);
    std::size_t blanks = characters < meter.shownCharacters ? meter.shownCharacters - characters : 0;
    if (width > 0 && characters + blanks > width) blanks = width - characters;
    put(StandardError, ("\r" + line + std::string(blanks, ' ')).c_str());
    meter.shownCharacters = characters;
}

void Tick()
{
    // After a stop only the copier's thread writes: its messages, which
    // console.h bounds then, must not share the stream with a drawing.
    if (meter.stopRequested->load()) return;
    // The thread's own entry: a line that cannot be made for want of memory is not drawn.
    try {
        Redraw(Measure(false), PutLiveLine);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void StartProgress(const ImageFile& image, const CopyRules& rules, const std::atomic<bool>& stopRequested,
                   const CopyCounts& counts)
{
    meter.videoOnly = rules.videoOnly;
    meter.stopRequested = &stopRequested;
    meter.counts = &counts;
    meter.image = image.file;
    meter.positionTellsRead = image.size >= 0;
    meter.imageSize = image.size;
    meter.videoFound.store(false);
    meter.start = Clock::now();
    meter.shownCharacters = 0;
    meter.sampleCount = 0;
    meter.leftStuck = false;
    meter.live = IsTerminal(StandardError) && StartTicker(Tick, REFRESH_MS);
}

void NoteVideoFound()
{
    meter.videoFound.store(true);
}

void EndLiveLine()
{
    if (!meter.live) return;
    EndTicker();
    // A terminal paused with Ctrl-S holds the line's write for as long as it
    // stays paused: only a stop gives up on it.
    while (!AwaitTicker(STOP_LOOK_MS)) {
        if (!meter.stopRequested->load()) continue;
        if (AwaitTicker(STOP_PATIENCE_MS)) return;
        LeaveTicker();
        meter.leftStuck = true;
        return;
    }
}

void PutFinalLine(bool videoCopied)
{
    if (meter.leftStuck) {
        PutLiteral(StandardError, "\n");
        return;
    }
    ProgressFigures figures = Measure(true);
    // A share of the image next to a failure would read like success.
    if (!videoCopied) figures.imageSize = -1;
    if (meter.live) {
        Redraw(figures, PutLiteral);
        PutLiteral(StandardError, "\n");
    } else {
        PutLiteral(StandardError, (FormatProgressLine(figures, 0) + "\n").c_str());
    }
}

void LeaveLiveLine()
{
    if (!meter.live) return;
    EndTicker();
    if (!AwaitTicker(STOP_LOOK_MS)) LeaveTicker();
    PutLiteral(StandardError, "\n");
}
