// The run: from the two names to the two open files, the search and the
// copy in large pieces, what is tidied up at each ending, and the outcome.
#include "run.h"

#include <atomic>
#include <cstdlib>

#include "block_copier.h"
#include "console.h"
#include "files.h"
#include "progress.h"
#include "report.h"
#include "stop.h"

namespace {

// The image is searched and copied in pieces of this size, a whole number of
// blocks: a read and a write per block cost the command line half its time
// on a fast disk (bench/README.md has the figures and the choice of size).
const std::uint32_t PIECE_BYTES = 1024 * 1024;
static_assert(PIECE_BYTES % BLOCK_SIZE == 0, "pieces of whole blocks");

// One block, for a run that cannot have a piece's memory.
unsigned char block[BLOCK_SIZE];
CopyCounts counts;

// The run's output, for a forced end's last words on another thread: set
// once it is open, and read only after that.
const char* runVideoPath = nullptr;
OutputFile runVideo;
std::atomic<bool> runVideoOpen(false);

// A forced end (stop.h), while the copier may still wait in a call that
// nothing can end: the run's own new output goes while it is still empty,
// as at every other ending, and one line says what happened.
void SayForcedEnd()
{
    LeaveLiveLine();
    bool open = runVideoOpen.load();
    bool removed = open && runVideo.created && counts.bytesWritten.load() == 0 &&
                   RemoveCreatedFile(runVideoPath, runVideo) == CreatedFileRemoved;
    Report(open ? runVideoPath : nullptr, removed ? TEXT_ENDED_EMPTY_OUTPUT_REMOVED : TEXT_ENDED_AT_ONCE, 0);
}

// VIDEO that names a folder, with or without a separator at its end: the
// video goes into it, named after the image. False, with `*refused` the exit
// code, when there is no name to take or no such folder.
bool PutVideoInFolder(Options* options, ExitCode* refused)
{
    const std::string& video = options->videoPath;
    if (IsStandardStream(video) || (!IsFolder(video.c_str()) && !EndsWithSeparator(video, PATH_SEPARATORS))) {
        return true;
    }
    if (!IsFolder(video.c_str())) {
        Report(video.c_str(), TEXT_NO_SUCH_FOLDER, 0);
        *refused = ExitOutputOpenFailed;
        return false;
    }
    if (IsStandardStream(options->imagePath)) {
        Report(video.c_str(), TEXT_FOLDER_NEEDS_IMAGE_NAME, 0);
        Report(nullptr, TEXT_SEE_HELP, 0);
        *refused = ExitUsage;
        return false;
    }
    options->videoPath = VideoPathInFolder(video, options->imagePath, PATH_SEPARATORS);
    return true;
}

// IMAGE as a path, or "-" for standard input. Others may read it meanwhile.
bool OpenTheImage(const std::string& path, ImageFile* image)
{
    if (!IsStandardStream(path)) return OpenImage(path.c_str(), ShareReading, image);
    return StandardStreamGiven(StandardInput) && OpenImage(nullptr, ShareReading, image);
}

// VIDEO as a path, or "-" for standard output; -f replaces what is there.
OutputVerdict OpenTheOutput(const Options& options, const FileIdentity& image, OutputFile* video)
{
    if (!IsStandardStream(options.videoPath)) {
        return OpenOutput(options.videoPath.c_str(), options.force, ShareReading, image, video);
    }
    if (!StandardStreamGiven(StandardOutput)) return OutputFailed;
    return OpenOutput(nullptr, options.force, ShareReading, image, video);
}

// How the copier is to read this image and write the video: the image's size
// from where the reads begin, --skip-bad and --video-only, and the stop's
// question at a pipe's end.
CopyRules RulesFor(const ImageFile& image, const Options& options)
{
    std::int64_t left = image.size - static_cast<std::int64_t>(image.start);
    return {{image.size < 0 ? -1 : left < 0 ? 0 : left, image.start, options.skipBad, AwaitStopAfter},
            options.videoOnly};
}

// In one piece allocated for the run, or block by block where there is no
// memory for it. `*error` is the failed call's, taken before anything else
// can change it.
ExtractResult SearchAndCopy(const ImageFile& image, const CopyRules& rules, const OutputFile& video,
                            const char* videoPath, int* error)
{
    unsigned char* piece = static_cast<unsigned char*>(std::malloc(PIECE_BYTES));
    ClearSystemError();
    ExtractResult result =
        piece != nullptr
            ? ExtractIntoOutput(image, videoPath, video, piece, PIECE_BYTES, rules, &counts, stopRequested)
            : ExtractIntoOutput(image, videoPath, video, block, BLOCK_SIZE, rules, &counts, stopRequested);
    *error = LastSystemError();
    std::free(piece);
    return result;
}

}  // namespace

ExitCode Extract(const Options& asGiven)
{
    Options options = asGiven;
    ExitCode refused = ExitUsage;
    if (!PutVideoInFolder(&options, &refused)) return refused;
    const char* imagePath = options.imagePath.c_str();
    const char* videoPath = options.videoPath.c_str();

    // Before the opens: a FIFO's open waits until its other end is opened.
    CatchStops();
    AtForcedEnd(SayForcedEnd);
    // What is typed at a terminal is no disc image: only --force reads it.
    if (IsStandardStream(options.imagePath) && IsTerminal(StandardInput) && !options.force) {
        Report(imagePath, TEXT_IMAGE_IS_TERMINAL, 0);
        return ExitImageOpenFailed;
    }
    ImageFile image;
    if (!OpenTheImage(options.imagePath, &image)) {
        if (stopRequested.load()) return TellStoppedAtOpen(imagePath);
        Report(imagePath, TEXT_IMAGE_OPEN_FAILED, LastSystemError());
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
    OutputVerdict verdict = OpenTheOutput(options, image.identity, &video);
    if (verdict != OutputAccepted) {
        int error = LastSystemError();
        CloseFile(image.file);
        if (stopRequested.load()) return TellStoppedAtOpen(videoPath);
        return TellOutputRefused(verdict, error, options);
    }
    runVideoPath = videoPath;
    runVideo = video;
    runVideoOpen.store(true);

    CopyRules rules = RulesFor(image, options);
    if (!options.quiet) StartProgress(image, rules, stopRequested, counts);
    RunEnd end = {};
    end.result = SearchAndCopy(image, rules, video, videoPath, &end.error);
    end.copying = counts.copying.load();
    if (!options.quiet) EndLiveLine();

    // What a pipe or a device took tells nothing of what it keeps.
    end.written = video.fileOrDisk ? static_cast<std::int64_t>(counts.bytesWritten.load()) : -1;
    end.outputIsFileOrDisk = video.fileOrDisk;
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
    end.outputTakenMeanwhile = end.result == VideoCopied && video.fileOrDisk && !IsStandardStream(options.videoPath) &&
                               !PathStillLeadsTo(videoPath, video);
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
