// Opens the two files, runs the block copier on them with Ctrl-C as its stop
// request, and turns its result into a message and an exit code.
#include "extract_command.h"

#include <atomic>

#include "block_copier.h"
#include "cli_texts.h"
#include "console.h"
#include "files.h"
#include "interrupt.h"
#include "progress_line.h"
#include "progress_meter.h"
#include "report.h"
#include "texts.h"

namespace {

unsigned char block[BLOCK_SIZE];
std::atomic<bool> stopRequested(false);
ProgressMeter meter;

ExitCode OutputRefused(OutputOpen opened, int error, const Options& options)
{
    const char* videoPath = options.videoPath.c_str();
    switch (opened) {
    case OutputExists:
        Report(videoPath, TEXT_OUTPUT_EXISTS, 0);
        break;
    case OutputIsImage:
        StartMessage(videoPath);
        PutText(StandardError, TEXT_OUTPUT_IS_IMAGE);
        PutText(StandardError, " ");
        PutQuotedPath(options.imagePath.c_str());
        PutText(StandardError, "; ");
        PutText(StandardError, TEXT_NOTHING_CHANGED);
        EndMessage();
        break;
    default:
        Report(videoPath, messageTexts[MSG_WRITE_OPEN_FAILED], error);
        break;
    }
    return ExitOutputOpenFailed;
}

// What a run that ended early left in the output, when that can be told.
void ReportKept(const char* videoPath, std::int64_t written)
{
    if (written < 0) return;
    StartMessage(videoPath);
    PutText(StandardError, TEXT_OUTPUT_HOLDS);
    PutText(StandardError, " ");
    PutText(StandardError, FormatCount(static_cast<std::uint64_t>(written)).c_str());
    EndMessage();
}

}  // namespace

ExitCode RunExtraction(const Options& options)
{
    const char* imagePath = options.imagePath.c_str();
    const char* videoPath = options.videoPath.c_str();

    ImageFile image;
    if (!OpenImage(imagePath, &image)) {
        Report(imagePath, messageTexts[MSG_READ_OPEN_FAILED], LastSystemError());
        return ExitImageOpenFailed;
    }
    OutputFile video;
    OutputOpen opened = OpenOutput(videoPath, options.force, image.identity, &video);
    if (opened != OutputOpened) {
        int error = LastSystemError();
        CloseFile(image.file);
        return OutputRefused(opened, error, options);
    }

    CatchInterrupts(&stopRequested);
    if (!options.quiet) StartProgress(&meter, image, video);
    ClearSystemError();
    ExtractResult result = ExtractVideo(image.file, video.file, block, stopRequested);
    // The failed call's error, taken before anything else can change it.
    int error = LastSystemError();
    if (!options.quiet) FinishProgress(&meter);

    std::int64_t written = video.plainFile ? CurrentOffset(video.file) : -1;
    bool closed = CloseFile(video.file);
    if (result == VideoCopied && !closed) {
        error = LastSystemError();
        result = WriteFailed;
    }
    CloseFile(image.file);

    switch (result) {
    case VideoCopied:
        return ExitVideoCopied;
    case NoVideoFound:
        Report(imagePath, messageTexts[MSG_NO_VIDEO_FOUND], 0);
        // The output was made empty for this run; a device or a pipe is left alone.
        if (video.plainFile) {
            RemoveFile(videoPath);
            Report(videoPath, TEXT_EMPTY_OUTPUT_REMOVED, 0);
        }
        return ExitNoVideoFound;
    case ReadFailed:
        Report(imagePath, messageTexts[MSG_READ_FAILED], error);
        ReportKept(videoPath, written);
        return ExitReadFailed;
    case WriteFailed:
        Report(videoPath, messageTexts[MSG_WRITE_FAILED], error);
        ReportKept(videoPath, written);
        return ExitWriteFailed;
    case Stopped:
        Report(videoPath, TEXT_STOPPED, 0);
        ReportKept(videoPath, written);
        return ExitStopped;
    }
    return ExitReadFailed;
}
