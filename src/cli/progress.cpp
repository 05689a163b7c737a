// The progress line: its fields, the copier's counts sampled for the speed,
// and the line redrawn over itself.
#include "progress.h"

#include <atomic>
#include <chrono>
#include <new>
#include <vector>

#include "console.h"
#include "report.h"

namespace {

const char TEXT_SEARCHING[] = "поиск видео";
const char TEXT_READ[] = "прочитано";
const char TEXT_OUT_OF[] = "из";
const char TEXT_COPIED[] = "скопировано";
const char TEXT_LEFT_OUT[] = "пропущено";  // --video-only: what was not written
const char TEXT_UNREADABLE_SHORT[] = "нечитаемых блоков:";
const char TEXT_FILES[] = "файлов:";           // --split: the recordings' files
const char TEXT_MENUS_LEFT_OUT[] = "меню пропущено:";
const char TEXT_TIME_LEFT[] = "осталось";
const char TEXT_TIME_TAKEN[] = "прошло";
const char TEXT_PER_SECOND[] = "/с";

const char SEPARATOR[] = " | ";

// The first `count` characters of `text`.
std::string CutToCharacters(const std::string& text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && seen++ == count) return text.substr(0, i);
    }
    return text;
}

std::string TwoDigits(std::uint64_t n)
{
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// "0:00:19", "12:34:56".
std::string FormatDuration(std::uint64_t seconds)
{
    return FormatCount(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
           TwoDigits(seconds % 60);
}

std::string FormatPercent(std::uint64_t done, std::uint64_t size, bool final)
{
    // 100% only in the final line: an image that grows as it is read is not
    // done at the size it had. A double keeps large counts from overflowing.
    std::uint64_t percent = 100;
    if (done < size || !final) {
        percent = static_cast<std::uint64_t>(100.0 * static_cast<double>(done) / static_cast<double>(size));
        if (percent > 99) percent = 99;
    }
    std::string text = FormatCount(percent) + "%";
    return std::string(4 - text.size(), ' ') + text;
}

// The fields, the most telling first.
std::vector<std::string> Fields(const ProgressFigures& figures)
{
    std::vector<std::string> fields;
    bool sized = figures.imageSize > 0;
    if (figures.searching) {
        if (!figures.final) fields.push_back(TEXT_SEARCHING);
        if (figures.imageDone >= 0) {
            std::string read = std::string(TEXT_READ) + " " + FormatSize(static_cast<std::uint64_t>(figures.imageDone));
            if (sized && !figures.final) {
                read += std::string(" ") + TEXT_OUT_OF + " " + FormatSize(static_cast<std::uint64_t>(figures.imageSize));
            }
            fields.push_back(read);
        }
        // The last line of every ending says how much was written: here nothing.
        if (figures.final) fields.push_back(std::string(TEXT_COPIED) + " " + FormatSize(0));
    } else {
        if (sized) {
            fields.push_back(FormatPercent(static_cast<std::uint64_t>(figures.imageDone),
                                           static_cast<std::uint64_t>(figures.imageSize), figures.final));
        }
        if (figures.copied >= 0) {
            fields.push_back(std::string(TEXT_COPIED) + " " + FormatSize(static_cast<std::uint64_t>(figures.copied)));
        }
        if (figures.leftOut >= 0) {
            fields.push_back(std::string(TEXT_LEFT_OUT) + " " + FormatSize(static_cast<std::uint64_t>(figures.leftOut)));
        }
        if (figures.files >= 0) {
            fields.push_back(std::string(TEXT_FILES) + " " + FormatCount(static_cast<std::uint64_t>(figures.files)));
            fields.push_back(std::string(TEXT_MENUS_LEFT_OUT) + " " + FormatCount(static_cast<std::uint64_t>(figures.menus)));
        }
    }
    if (figures.unreadableBlocks > 0) {
        fields.push_back(std::string(TEXT_UNREADABLE_SHORT) + " " +
                         FormatCount(static_cast<std::uint64_t>(figures.unreadableBlocks)));
    }
    if (figures.bytesPerSecond >= 0) {
        fields.push_back(FormatSize(static_cast<std::uint64_t>(figures.bytesPerSecond)) + TEXT_PER_SECOND);
    }
    if (figures.seconds >= 0) {
        fields.push_back(std::string(figures.final ? TEXT_TIME_TAKEN : TEXT_TIME_LEFT) + " " +
                         FormatDuration(static_cast<std::uint64_t>(figures.seconds)));
    }
    return fields;
}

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
    bool split;
    std::uint64_t imageStart;  // where the reads began, which a file's size counts from too
    std::int64_t imageSize;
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

// How far the run has come in the image: the copier's own count, from
// where the reads began, whatever the image (a file, a pipe, /dev/zero).
std::int64_t DoneSoFar()
{
    return static_cast<std::int64_t>(meter.imageStart + meter.counts->read.position.load());
}

ProgressFigures Measure(bool final)
{
    Clock::time_point now = Clock::now();
    ProgressFigures figures = {};
    figures.searching = !meter.counts->copying.load();
    figures.imageSize = meter.imageSize;
    // What the copier wrote, whatever the output: a file, a pipe, a device.
    figures.copied = figures.searching ? 0 : static_cast<std::int64_t>(meter.counts->bytesWritten.load());
    figures.imageDone = DoneSoFar();
    figures.unreadableBlocks = static_cast<std::int64_t>(meter.counts->read.unreadableBlocks.load());
    figures.leftOut = meter.videoOnly ? static_cast<std::int64_t>(meter.counts->leftOutBytes.load()) : -1;
    if (meter.split) {
        figures.files = static_cast<std::int64_t>(meter.counts->recordings.load());
        figures.menus = static_cast<std::int64_t>(meter.counts->menusLeftOut.load());
    }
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
void Redraw(ProgressFigures figures)
{
    int columns = TerminalColumns(StandardError);
    if (columns == 1) return;
    std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
    std::string line = FormatProgressLine(figures, width);
    std::size_t characters = CharacterCount(line);
    std::size_t blanks = characters < meter.shownCharacters ? meter.shownCharacters - characters : 0;
    if (width > 0 && characters + blanks > width) blanks = width - characters;
    PutText(StandardError, "\r" + line + std::string(blanks, ' '));
    meter.shownCharacters = characters;
}

void Tick()
{
    // After a stop only the copier's thread writes: its messages, which
    // console.h bounds then, must not share the stream with a drawing.
    if (meter.stopRequested->load()) return;
    // The thread's own entry: a line that cannot be made for want of memory is not drawn.
    try {
        Redraw(Measure(false));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

std::string FormatProgressLine(const ProgressFigures& figures, std::size_t width)
{
    std::string line;
    for (const std::string& field : Fields(figures)) {
        std::string longer = line.empty() ? field : line + SEPARATOR + field;
        if (width > 0 && CharacterCount(longer) > width) {
            if (line.empty()) line = CutToCharacters(field, width);
            break;
        }
        line = longer;
    }
    return line;
}

void StartProgress(const ImageFile& image, const CopyRules& rules, bool split, const std::atomic<bool>& stopRequested,
                   const CopyCounts& counts)
{
    meter.videoOnly = rules.videoOnly;
    meter.split = split;
    meter.stopRequested = &stopRequested;
    meter.counts = &counts;
    meter.imageStart = image.start;
    meter.imageSize = image.size;
    meter.start = Clock::now();
    meter.shownCharacters = 0;
    meter.sampleCount = 0;
    meter.leftStuck = false;
    meter.live = IsTerminal(StandardError) && StartTicker(Tick, REFRESH_MS);
}

void EndLiveLine()
{
    if (!meter.live) return;
    EndTicker();
    // A terminal paused with Ctrl-S holds the line's write for as long as it
    // stays paused: only a stop gives up on it.
    bool ended = false;
    while (!ended) {
        ended = AwaitTicker(STOP_LOOK_MS);
        if (ended || !meter.stopRequested->load()) continue;
        ended = AwaitTicker(STOP_PATIENCE_MS);
        if (ended) break;
        LeaveTicker();
        meter.leftStuck = true;
        ended = true;
    }
    // What follows starts at the left of a line of its own: the live line is
    // blanked, or, left stuck in its write, a new line is begun.
    if (meter.leftStuck) {
        PutText(StandardError, "\n");
    } else if (meter.shownCharacters > 0) {
        PutText(StandardError, "\r" + std::string(meter.shownCharacters, ' ') + "\r");
    }
    meter.shownCharacters = 0;
}

void PutFinalLine(bool videoCopied, const char* outputPath, const std::vector<std::string>& before)
{
    ProgressFigures figures = Measure(true);
    // A share of the image next to a failure would read like success.
    if (!videoCopied) figures.imageSize = -1;
    std::string lines;
    for (const std::string& line : before) lines += line + "\n";
    // Whole, however narrow the terminal: the last line of every ending says
    // how much was written; only the live line is cut to the width.
    std::string opening = IsTerminal(StandardError) ? std::string() : MessageOpening(outputPath);
    PutText(StandardError, lines + opening + FormatProgressLine(figures, 0) + "\n");
}

void LeaveLiveLine()
{
    if (!meter.live) return;
    EndTicker();
    if (!AwaitTicker(STOP_LOOK_MS)) LeaveTicker();
    PutText(StandardError, "\n");
}
