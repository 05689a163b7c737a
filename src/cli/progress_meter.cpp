// Sampling, speed and the redrawn line.
#include "progress_meter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "console.h"
#include "progress_line.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::chrono::milliseconds REFRESH_PERIOD(250);

struct ProgressSample {
    Clock::time_point at;
    std::int64_t done;
};

const int SPEED_SAMPLES = 9;  // two seconds of samples at four a second

struct ProgressMeter {
    BlockFile image;
    std::int64_t imageSize;
    OutputFile video;
    bool live;  // standard error is a terminal: the line is redrawn
    Clock::time_point start;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool ending;
    std::size_t shownCharacters;  // of the line now on the terminal
    ProgressSample samples[SPEED_SAMPLES];
    int sampleCount;
};

ProgressMeter meter;

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// How far the run has come: the image's position, or failing that the output's size.
std::int64_t DoneSoFar(std::int64_t copied)
{
    std::int64_t at = CurrentOffset(meter.image);
    return at >= 0 ? at : copied;
}

ProgressFigures Measure(bool final)
{
    Clock::time_point now = Clock::now();
    ProgressFigures figures = {};
    figures.imageSize = meter.imageSize;
    figures.copied = BytesWritten(meter.video);
    figures.imageDone = DoneSoFar(figures.copied);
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

// Draws `line` over the one on the terminal, blanking what is left of a longer one.
void Redraw(const std::string& line)
{
    std::size_t characters = CharacterCount(line.c_str());
    std::string text = "\r" + line;
    if (characters < meter.shownCharacters) text.append(meter.shownCharacters - characters, ' ');
    PutLiteral(StandardError, text.c_str());
    meter.shownCharacters = characters;
}

void RunLiveLine()
{
    std::unique_lock<std::mutex> lock(meter.mutex);
    for (;;) {
        Redraw(FormatProgressLine(Measure(false)));
        if (meter.wake.wait_for(lock, REFRESH_PERIOD, [] { return meter.ending; })) return;
    }
}

}  // namespace

void StartProgress(const ImageFile& image, const OutputFile& video)
{
    meter.image = image.file;
    meter.imageSize = image.size;
    meter.video = video;
    meter.live = IsTerminal(StandardError);
    meter.start = Clock::now();
    meter.ending = false;
    meter.shownCharacters = 0;
    meter.sampleCount = 0;
    if (meter.live) meter.thread = std::thread(RunLiveLine);
}

void FinishProgress()
{
    if (meter.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(meter.mutex);
            meter.ending = true;
        }
        meter.wake.notify_one();
        meter.thread.join();
    }
    std::string line = FormatProgressLine(Measure(true));
    if (meter.live) {
        Redraw(line);
        PutLiteral(StandardError, "\n");
    } else {
        PutLiteral(StandardError, (line + "\n").c_str());
    }
}
