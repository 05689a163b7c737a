// Opens the two files, runs the block copier on them with Ctrl-C as its stop
// request, and turns its result into a message and an exit code.
#include "extract_command.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "block_copier.h"
#include "cli_texts.h"
#include "console.h"
#include "files.h"
#include "system_error.h"
#include "interrupt.h"
#include "output_rules.h"
#include "progress_line.h"
#include "progress_meter.h"
#include "report.h"
#include "run_output.h"
#include "texts.h"

namespace {

// The image is searched and copied in pieces of this size, a whole number of
// blocks: a read and a write per block cost the command line half its time
// on a fast disk (bench/README.md has the figures and the choice of size).
const std::uint32_t PIECE_BYTES = 1024 * 1024;
static_assert(PIECE_BYTES % BLOCK_SIZE == 0, "pieces of whole blocks");

// One block, for a run that cannot have a piece's memory.
unsigned char block[BLOCK_SIZE];
std::atomic<bool> stopRequested(false);

ExitCode OutputRefused(OutputVerdict verdict, int error, const Options& options)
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

// A stop that came while `path` was being opened (a FIFO waits there for its other end).
ExitCode StoppedAtOpen(const char* path)
{
    Report(path, TEXT_STOPPED_BEFORE_VIDEO, 0);
    return StopExitCode();
}

// The search, then the copy, in `buffer`. An existing output is emptied only
// once the marker block is in hand: no video, a stop or a read error during
// the search leave it as it was. `*copying` tells whether the output was touched.
ExtractResult SearchAndCopyIn(unsigned char* buffer, std::uint32_t capacity, const ImageFile& image,
                              const OutputFile& video, const char* videoPath, bool* copying)
{
    *copying = false;
    VideoStart start = {0, 0};
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(image.file, buffer, capacity, &start, stopRequested, &ended)) return ended;
    if (stopRequested.load()) return Stopped;
    NoteVideoFound();
    *copying = true;
    if (video.emptyOnceVideoFound && !EmptyOutput(videoPath, video)) return WriteFailed;
    return CopyVideo(image.file, video.file, buffer, capacity, start, stopRequested);
}

// In one piece allocated for the run, or block by block where there is no
// memory for it. `*error` is the failed call's, taken before anything else
// can change it.
ExtractResult SearchAndCopy(const ImageFile& image, const OutputFile& video, const char* videoPath,
                            bool* copying, int* error)
{
    unsigned char* piece = static_cast<unsigned char*>(std::malloc(PIECE_BYTES));
    ClearSystemError();
    ExtractResult result = piece != nullptr
                               ? SearchAndCopyIn(piece, PIECE_BYTES, image, video, videoPath, copying)
                               : SearchAndCopyIn(block, BLOCK_SIZE, image, video, videoPath, copying);
    *error = LastSystemError();
    std::free(piece);
    return result;
}

// What a run that ended early left in the output, when that can be told.
void ReportKept(const char* videoPath, std::int64_t written)
{
    if (written < 0) return;
    std::string text = std::string(TEXT_BYTES_WRITTEN) + " " + FormatCount(static_cast<std::uint64_t>(written));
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

}  // namespace

ExitCode RunExtraction(const Options& options)
{
    const char* imagePath = options.imagePath.c_str();
    const char* videoPath = options.videoPath.c_str();

    // Before the opens: a FIFO's open waits until its other end is opened.
    CatchInterrupts(&stopRequested);
    if (RefuseTerminalAsImage(IsStandardStream(imagePath), IsTerminal(StandardInput), options.force)) {
        Report(imagePath, TEXT_IMAGE_IS_TERMINAL, 0);
        return ExitImageOpenFailed;
    }
    ImageFile image;
    if (!OpenImage(imagePath, &image)) {
        if (stopRequested.load()) return StoppedAtOpen(imagePath);
        Report(imagePath, messageTexts[MSG_READ_OPEN_FAILED], LastSystemError());
        return ExitImageOpenFailed;
    }
    OutputFile video;
    OutputVerdict verdict = OpenOutput(videoPath, options.force, image.identity, &video);
    if (verdict != OutputAccepted) {
        int error = LastSystemError();
        CloseFile(image.file);
        if (stopRequested.load()) return StoppedAtOpen(videoPath);
        return OutputRefused(verdict, error, options);
    }
    OfferRunOutput(videoPath, video);

    if (!options.quiet) StartProgress(image, video, stopRequested);
    bool copying = false;
    int error = 0;
    ExtractResult result = SearchAndCopy(image, video, videoPath, &copying, &error);
    if (!options.quiet) EndLiveLine();

    std::int64_t written = BytesWritten(video);
    // A file that this run made and put nothing in goes again, while it is
    // still the run's own: another program may have taken it meanwhile. This
    // comes before any word is written, which a stalled reader could hold up.
    bool triedRemoval = video.created && written == 0 && TakeTidyUp();
    CreatedFileFate fate = triedRemoval ? RemoveCreatedFile(videoPath, video) : CreatedFileGone;
    int removalError = LastSystemError();
    if (!options.quiet) PutFinalLine(result == VideoCopied);
    bool closed = CloseFile(video.file);
    if (result == VideoCopied && !closed) {
        error = LastSystemError();
        result = WriteFailed;
    }
    CloseFile(image.file);

    ExitCode code = ExitReadFailed;
    switch (result) {
    case VideoCopied:
        return ExitVideoCopied;
    case NoVideoFound:
        Report(imagePath, messageTexts[MSG_NO_VIDEO_FOUND], 0);
        code = ExitNoVideoFound;
        break;
    case ReadFailed:
        Report(imagePath, messageTexts[MSG_READ_FAILED], error);
        code = ExitReadFailed;
        break;
    case WriteFailed:
        Report(videoPath, messageTexts[MSG_WRITE_FAILED], error);
        code = ExitWriteFailed;
        break;
    case Stopped:
        // Only a file or a disk tells how much it holds; what a pipe or a
        // socket took of its last piece is not known.
        Report(videoPath, !copying       ? TEXT_STOPPED_BEFORE_VIDEO
                          : written == 0 ? TEXT_STOPPED_BEFORE_WRITING
                          : written < 0  ? TEXT_STOPPED_STREAM
                                         : TEXT_STOPPED,
               0);
        code = StopExitCode();
        break;
    }
    if (triedRemoval) {
        ReportCreatedFile(videoPath, fate, removalError);
    } else if (!copying) {
        // A file or a disk that was there before; a pipe or a device has nothing to tell.
        if (video.positionTellsWritten) Report(videoPath, TEXT_OUTPUT_UNCHANGED, 0);
    } else {
        ReportKept(videoPath, written);
    }
    return code;
}
