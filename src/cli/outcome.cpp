// The messages at a run's end: the outcome, what became of the output, the
// blocks that could not be read, and the exit code.
#include "outcome.h"

#include <string>

#include "cli_texts.h"
#include "console.h"
#include "interrupt.h"
#include "progress_line.h"
#include "report.h"
#include "texts.h"

ExitCode TellOutputRefused(OutputVerdict verdict, int error, const Options& options)
{
    const char* videoPath = options.videoPath.c_str();
    switch (verdict) {
    case OutputExists:
        Report(videoPath, TEXT_OUTPUT_EXISTS, 0);
        break;
    case OutputIsImage:
    case OutputMaybeImage:
        StartMessage(videoPath);
        PutLiteral(StandardError, verdict == OutputIsImage ? TEXT_OUTPUT_IS_IMAGE : TEXT_OUTPUT_MAYBE_IMAGE);
        PutLiteral(StandardError, " ");
        PutQuotedPath(options.imagePath.c_str());
        if (verdict == OutputMaybeImage) {
            PutLiteral(StandardError, " ");
            PutLiteral(StandardError, TEXT_CANNOT_TELL);
        }
        PutLiteral(StandardError, "; ");
        PutLiteral(StandardError, TEXT_NOTHING_CHANGED);
        EndMessage();
        break;
    case OutputIsTerminal:
        Report(videoPath, TEXT_OUTPUT_IS_TERMINAL, 0);
        break;
    case OutputBusy:
        Report(videoPath, TEXT_OUTPUT_BUSY, 0);
        break;
    case OutputBrokenLink:
        // No advice to use -f: it would not help.
        StartMessage(videoPath);
        PutLiteral(StandardError, TEXT_BROKEN_LINK);
        PutReason(error);
        PutLiteral(StandardError, "; ");
        PutLiteral(StandardError, TEXT_NOTHING_CHANGED);
        EndMessage();
        break;
    default:
        Report(videoPath, messageTexts[MSG_WRITE_OPEN_FAILED], error);
        break;
    }
    return ExitOutputOpenFailed;
}

ExitCode TellStoppedAtOpen(const char* path)
{
    Report(path, TEXT_STOPPED_BEFORE_VIDEO, 0);
    return StopExitCode();
}

namespace {

// What a run that ended early left in the output, when that can be told.
void ReportKept(const char* videoPath, std::int64_t written)
{
    if (written < 0) return;
    std::string text = std::string(TEXT_BYTES_WRITTEN) + " " + CountOfBytes(static_cast<std::uint64_t>(written)) + ".";
    Report(videoPath, text.c_str(), 0);
}

// What became of the empty file that this run made; nothing to say when it is gone.
void ReportCreatedFile(const char* videoPath, CreatedFileFate fate, int error)
{
    switch (fate) {
    case CreatedFileRemoved: Report(videoPath, TEXT_EMPTY_OUTPUT_REMOVED, 0); break;
    case CreatedFileChanged: Report(videoPath, TEXT_OUTPUT_CHANGED_MEANWHILE, 0); break;
    case CreatedFileNotRemoved: Report(videoPath, TEXT_EMPTY_OUTPUT_NOT_REMOVED, error); break;
    case CreatedFileGone: break;
    }
}

// The image's reads ended short of its size: it was cut shorter meanwhile,
// or the drive or share stopped delivering.
void TellEndedEarly(const char* imagePath, const RunEnd& end)
{
    bool shrank = end.imageSizeNow >= 0 && end.imageSizeNow < end.imageSizeAtOpen;
    StartMessage(imagePath);
    PutLiteral(StandardError, messageTexts[MSG_READ_FAILED]);
    PutLiteral(StandardError, " (");
    PutLiteral(StandardError, shrank ? TEXT_IMAGE_SHRANK : TEXT_IMAGE_ENDED_EARLY);
    PutLiteral(StandardError, ")");
    EndMessage();
}

// How many blocks --skip-bad took as zeros, how much that is, and where the
// first ones were: "Не прочитались 10 блоков (20,0 КиБ): в файле видео на их
// месте нули. Первые из них начинаются с байтов 204 800, 206 848, 208 896…"
// The zeros are named only where all of them went into the video: none
// does before the video's start, with --video-only, or without a whole copy.
void TellUnreadable(const char* imagePath, const CopyCounts& counts, bool zerosWritten)
{
    std::uint64_t blocks = counts.unreadableBlocks.load();
    if (blocks == 0) return;
    bool one = blocks == 1;
    zerosWritten = zerosWritten && counts.firstUnreadable[0] >= counts.videoStart;
    std::string zeros = zerosWritten ? std::string(": ") + (one ? TEXT_ZERO_IN_ITS_PLACE : TEXT_ZEROS_IN_THEIR_PLACE)
                                     : std::string(".");
    std::string text = std::string(IsSingular(blocks) ? TEXT_UNREADABLE_ONE : TEXT_UNREADABLE_MANY) + " " +
                       Counted(blocks, TEXT_BLOCK_FORMS[0], TEXT_BLOCK_FORMS[1], TEXT_BLOCK_FORMS[2]) + " (" +
                       FormatSize(blocks * BLOCK_SIZE) + ")" + zeros + " " +
                       (one                               ? TEXT_IT_STARTS_AT
                        : blocks <= FIRST_UNREADABLE_KEPT ? TEXT_THEY_START_AT
                                                          : TEXT_FIRST_START_AT);
    std::uint64_t told = blocks < FIRST_UNREADABLE_KEPT ? blocks : FIRST_UNREADABLE_KEPT;
    for (std::uint64_t i = 0; i < told; ++i) {
        bool last = i + 1 == told;
        const char* before = i == 0 ? " " : last && blocks <= FIRST_UNREADABLE_KEPT ? " " : ", ";
        if (i > 0 && last && blocks <= FIRST_UNREADABLE_KEPT) text += std::string(" ") + TEXT_AND;
        text += before + GroupedCount(counts.firstUnreadable[i]);
    }
    text += blocks > FIRST_UNREADABLE_KEPT ? "…" : ".";
    Report(imagePath, text.c_str(), 0);
}

}  // namespace

ExitCode TellRunEnd(const Options& options, const RunEnd& end)
{
    const char* imagePath = options.imagePath.c_str();
    const char* videoPath = options.videoPath.c_str();
    // A stop or a failure may come before a piece with zeros is written.
    bool zerosWritten = end.result == VideoCopied && !options.videoOnly;
    ExitCode code = ExitReadFailed;
    switch (end.result) {
    case VideoCopied:
        TellUnreadable(imagePath, *end.counts, zerosWritten);
        // The video is not where the user will look for it.
        if (end.outputTakenMeanwhile) {
            Report(videoPath, TEXT_OUTPUT_TAKEN_MEANWHILE, 0);
            return ExitWriteFailed;
        }
        return end.counts->unreadableBlocks.load() > 0 ? ExitSomeUnreadable : ExitVideoCopied;
    case NoVideoFound:
        Report(imagePath, messageTexts[MSG_NO_VIDEO_FOUND], 0);
        code = ExitNoVideoFound;
        break;
    case ReadFailed:
        Report(imagePath, messageTexts[MSG_READ_FAILED], end.error);
        code = ExitReadFailed;
        break;
    case ImageEndedEarly:
        TellEndedEarly(imagePath, end);
        code = ExitReadFailed;
        break;
    case WriteFailed:
        Report(videoPath, messageTexts[MSG_WRITE_FAILED], end.error);
        code = ExitWriteFailed;
        break;
    case Stopped:
        // Only a file or a disk tells how much it holds; what a pipe or a
        // socket took of its last piece is not known.
        Report(videoPath, !end.copying       ? TEXT_STOPPED_BEFORE_VIDEO
                          : end.written == 0 ? TEXT_STOPPED_BEFORE_WRITING
                          : end.written < 0  ? TEXT_STOPPED_STREAM
                                             : TEXT_STOPPED,
               0);
        code = StopExitCode();
        break;
    }
    TellUnreadable(imagePath, *end.counts, zerosWritten);
    if (end.triedRemoval) {
        ReportCreatedFile(videoPath, end.removal, end.removalError);
    } else if (!end.copying) {
        // A file or a disk that was there before; a pipe or a device has nothing to tell.
        if (end.outputTellsWritten) Report(videoPath, TEXT_OUTPUT_UNCHANGED, 0);
    } else {
        ReportKept(videoPath, end.written);
    }
    return code;
}
