// Opens the two files, runs the block copier on them with Ctrl-C as its stop
// request, and tidies up before the outcome is told.
#include "extract_command.h"

#include <atomic>
#include <cstdlib>

#include "block_copier.h"
#include "cli_texts.h"
#include "console.h"
#include "files.h"
#include "interrupt.h"
#include "outcome.h"
#include "output_rules.h"
#include "progress_meter.h"
#include "report.h"
#include "run_output.h"
#include "system_error.h"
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
CopyCounts counts;

// How the copier is to read this image and write the video: the image's size
// from where the reads begin, --skip-bad and --video-only.
CopyRules RulesFor(const ImageFile& image, const Options& options)
{
    std::int64_t left = image.size - static_cast<std::int64_t>(image.start);
    return {image.size < 0 ? -1 : left < 0 ? 0 : left, image.start, options.skipBad, options.videoOnly};
}

// The search, then the copy, in `buffer`. An existing output is emptied only
// once the marker block is in hand: no video, a stop or a read error during
// the search leave it as it was. `*copying` tells whether the output was touched.
ExtractResult SearchAndCopyIn(unsigned char* buffer, std::uint32_t capacity, const ImageFile& image,
                              const CopyRules& rules, const OutputFile& video, const char* videoPath, bool* copying)
{
    *copying = false;
    VideoStart start = {};
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(image.file, buffer, capacity, rules, &counts, &start, stopRequested, &ended)) return ended;
    if (stopRequested.load()) return Stopped;
    NoteVideoFound();
    *copying = true;
    if (video.emptyOnceVideoFound && !EmptyOutput(videoPath, video)) return WriteFailed;
    return CopyVideo(image.file, video.file, buffer, capacity, rules, &counts, start, stopRequested);
}

// In one piece allocated for the run, or block by block where there is no
// memory for it. `*error` is the failed call's, taken before anything else
// can change it.
ExtractResult SearchAndCopy(const ImageFile& image, const CopyRules& rules, const OutputFile& video,
                            const char* videoPath, bool* copying, int* error)
{
    unsigned char* piece = static_cast<unsigned char*>(std::malloc(PIECE_BYTES));
    ClearSystemError();
    ExtractResult result = piece != nullptr
                               ? SearchAndCopyIn(piece, PIECE_BYTES, image, rules, video, videoPath, copying)
                               : SearchAndCopyIn(block, BLOCK_SIZE, image, rules, video, videoPath, copying);
    *error = LastSystemError();
    std::free(piece);
    return result;
}

// VIDEO that names a folder, with or without a separator at its end: the
// video goes into it, named after the image. False, with `*refused` the exit
// code, when there is no name to take or no such folder.
bool PutVideoInFolder(Options* options, ExitCode* refused)
{
    const std::string& video = options->videoPath;
    if (IsStandardStream(video.c_str()) ||
        (!IsFolder(video.c_str()) && !EndsWithSeparator(video, PATH_SEPARATORS))) {
        return true;
    }
    if (!IsFolder(video.c_str())) {
        Report(video.c_str(), TEXT_NO_SUCH_FOLDER, 0);
        *refused = ExitOutputOpenFailed;
        return false;
    }
    if (IsStandardStream(options->imagePath.c_str())) {
        Report(video.c_str(), TEXT_FOLDER_NEEDS_IMAGE_NAME, 0);
        Report(nullptr, TEXT_SEE_HELP, 0);
        *refused = ExitUsage;
        return false;
    }
    options->videoPath = VideoPathInFolder(video, options->imagePath, PATH_SEPARATORS);
    return true;
}

// The run itself, with VIDEO a file's path or "-".
ExitCode Extract(const Options& options)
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
        if (stopRequested.load()) return TellStoppedAtOpen(imagePath);
        Report(imagePath, messageTexts[MSG_READ_OPEN_FAILED], LastSystemError());
        return ExitImageOpenFailed;
    }
    // Reading past a bad block means reading again from a place of the
    // image's, which only a file or a disk can do.
    if (options.skipBad && image.size < 0) {
        CloseFile(image.file);
        Report(imagePath, TEXT_SKIP_BAD_NEEDS_FILE, 0);
        Report(nullptr, TEXT_SEE_HELP, 0);
        return ExitUsage;
    }
    OutputFile video;
    OutputVerdict verdict = OpenOutput(videoPath, options.force, image.identity, &video);
    if (verdict != OutputAccepted) {
        int error = LastSystemError();
        CloseFile(image.file);
        if (stopRequested.load()) return TellStoppedAtOpen(videoPath);
        return TellOutputRefused(verdict, error, options);
    }
    OfferRunOutput(videoPath, video);

    CopyRules rules = RulesFor(image, options);
    if (!options.quiet) StartProgress(image, rules, stopRequested, counts);
    RunEnd end = {};
    end.result = SearchAndCopy(image, rules, video, videoPath, &end.copying, &end.error);
    if (!options.quiet) EndLiveLine();

    end.written = BytesWritten(video);
    end.outputTellsWritten = video.positionTellsWritten;
    // A file that this run made and put nothing in goes again, while it is
    // still the run's own: another program may have taken it meanwhile. This
    // comes before any word is written, which a stalled reader could hold up.
    end.triedRemoval = video.created && end.written == 0 && TakeTidyUp();
    end.removal = end.triedRemoval ? RemoveCreatedFile(videoPath, video) : CreatedFileGone;
    end.removalError = LastSystemError();
    if (!options.quiet) PutFinalLine(end.result == VideoCopied);
    // Before the video is said to be copied: is it where the user will look?
    // Only a file or a disk keeps it to look for; a device such as NUL does
    // not, and under Wine it has no identity to compare.
    end.outputTakenMeanwhile = end.result == VideoCopied && video.positionTellsWritten &&
                               !IsStandardStream(videoPath) && !PathStillLeadsTo(videoPath, video);
    bool closed = CloseFile(video.file);
    if (end.result == VideoCopied && !closed) {
        end.error = LastSystemError();
        end.result = WriteFailed;
    }
    end.imageSizeAtOpen = image.size;
    end.imageSizeNow = SizeNow(image);
    end.counts = &counts;
    CloseFile(image.file);
    return TellRunEnd(options, end);
}

}  // namespace

ExitCode RunExtraction(const Options& asGiven)
{
    Options options = asGiven;
    ExitCode refused = ExitUsage;
    if (!PutVideoInFolder(&options, &refused)) return refused;
    return Extract(options);
}
