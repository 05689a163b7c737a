// The run: from the two names to the two open files, the search and the
// copy in large pieces, what is tidied up at each ending, and the outcome.
#include "run.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// One block, for a run that cannot have a piece's memory; aligned so that
// it lies within one page, as a piece's requests do (see TakeBuffer).
alignas(BLOCK_SIZE) unsigned char block[BLOCK_SIZE];
CopyCounts counts;

// The run's output, for a forced end's last words on another thread: set
// once it is open, and read only after that.
const char* runVideoPath = nullptr;
OutputFile runVideo;
std::atomic<bool> runVideoOpen(false);

// A forced end (stop.h), while the copier may still wait in a call that
// nothing can end: the run's own new output goes while it is still empty,
// as at every other ending, and one write says what happened.
void SayForcedEnd(const char* keyName)
{
    LeaveLiveLine();
    bool open = runVideoOpen.load();
    bool removed = open && runVideo.created && counts.bytesWritten.load() == 0 &&
                   RemoveCreatedFile(runVideoPath, runVideo) == CreatedFileRemoved;
    TellForcedEnd(keyName, removed ? runVideoPath : nullptr);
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
        // "y.vob/" where y.vob is a file: there, but no folder.
        std::string named = video.substr(0, video.find_last_not_of(PATH_SEPARATORS) + 1);
        bool there = !named.empty() && IsThere(named.c_str());
        Report(video.c_str(), there ? TEXT_NOT_A_FOLDER : TEXT_NO_SUCH_FOLDER, 0);
        *refused = ExitOutputOpenFailed;
        return false;
    }
    // A descriptor's name (/dev/stdin, what <(...) gives) is no name to give a video either.
    if (IsStandardStream(options->imagePath) || NamesADescriptor(options->imagePath)) {
        Report(video.c_str(), TEXT_FOLDER_NEEDS_IMAGE_NAME, 0);
        Hint(TEXT_GIVE_VIDEO_NAME);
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
            options.videoOnly || options.split};
}

// The buffer of the search and the copy: one piece allocated for the run,
// or one block where there is no memory for it.
struct Buffer {
    unsigned char* bytes;
    std::uint32_t capacity;
    void* allocated;
};

// A piece starts at a page, so that each of its requests covers whole
// pages: the kernel cuts a request of a file system such as FUSE at
// READ_REQUEST_BYTES of pages, and a buffer off a page would turn each
// request into two, which a stop cannot come between.
const std::uintptr_t PAGE_BYTES = 4096;

Buffer TakeBuffer()
{
    void* room = std::malloc(PIECE_BYTES + PAGE_BYTES);
    if (room == nullptr) return {block, BLOCK_SIZE, nullptr};
    std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(room) + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
    return {reinterpret_cast<unsigned char*>(at), PIECE_BYTES, room};
}

void GiveBack(const Buffer& buffer)
{
    std::free(buffer.allocated);
}

// The run's end with the output as the tidy-up leaves it: the file that
// this run made and put nothing in goes again, while it is still the run's
// own (another program may have taken it meanwhile), before any word is
// written, which a stalled reader could hold up.
void TidyUpOutput(const char* videoPath, const OutputFile& video, std::uint64_t written, RunEnd* end)
{
    end->videoPath = videoPath;
    // What a pipe or a device took tells nothing of what it keeps.
    end->written = video.fileOrDisk ? static_cast<std::int64_t>(written) : -1;
    end->handedOver = written;
    end->outputIsFileOrDisk = video.fileOrDisk;
    end->triedRemoval = video.created && end->written == 0 && TakeTidyUp();
    end->removal = end->triedRemoval ? RemoveCreatedFile(videoPath, video) : CreatedFileGone;
    end->removalError = LastSystemError();
}

// Closes the output of a run that copied the video into it: is it where the
// user will look, and did the close report no delayed failure? Only a file
// or a disk keeps the video to look for; a device such as NUL does not, and
// under Wine it has no identity to compare.
void CloseOutput(const char* videoPath, const OutputFile& video, bool standardOutput, RunEnd* end)
{
    bool copied = end->result == VideoCopied;
    if (copied && video.fileOrDisk && !standardOutput && !PathStillLeadsTo(videoPath, video)) {
        end->result = OutputTaken;
    }
    bool closed = CloseFile(video.file);
    if (end->result == VideoCopied && !closed) {
        end->error = LastSystemError();
        end->result = WriteFailed;
    }
}

// The run's end as far as the image goes, and the outcome told: its
// messages, then the final line with `lines` before it. A stop is seen up to
// the last word: one that came once the video was whole still ends the run
// as stopped, so that a loop around the program stops too; one that comes
// while the outcome is told changes the exit code alone.
ExitCode EndRun(const Options& options, const ImageFile& image, RunEnd* end,
                const std::vector<std::string>& lines = {})
{
    end->imageSizeAtOpen = image.size;
    end->imageSizeNow = SizeNow(image);
    end->counts = &counts;
    end->emptied = counts.outputEmptied.load();
    end->quiet = options.quiet;
    CloseFile(image.file);
    if (end->result == VideoCopied && stopRequested.load()) {
        end->result = Stopped;
        end->stoppedAfterCopy = true;
    }
    ExitCode code = TellRunEnd(options, *end);
    if (!options.quiet) {
        PutFinalLine(end->result == VideoCopied || end->stoppedAfterCopy, options.videoPath.c_str(), lines);
    }
    return stopRequested.load() ? StopExitCode() : code;
}

// One output: the search, then the copy, into the file, device or stream that VIDEO names.
ExitCode ExtractIntoOne(const Options& options, const ImageFile& image)
{
    const char* videoPath = options.videoPath.c_str();
    OutputFile video;
    OutputVerdict verdict = OpenTheOutput(options, image.identity, &video);
    if (verdict != OutputAccepted) {
        int error = LastSystemError();
        CloseFile(image.file);
        if (stopRequested.load()) return TellStoppedAtOpen(videoPath);
        return TellOutputRefused(verdict, error, videoPath);
    }
    runVideoPath = videoPath;
    runVideo = video;
    runVideoOpen.store(true);

    CopyRules rules = RulesFor(image, options);
    if (!options.quiet) StartProgress(image, rules, false, stopRequested, counts);
    RunEnd end = {};
    Buffer buffer = TakeBuffer();
    ClearSystemError();
    // Standard output has no path to look at.
    const char* lookedAt = IsStandardStream(options.videoPath) ? nullptr : videoPath;
    end.result = ExtractIntoOutput(image, lookedAt, video, buffer.bytes, buffer.capacity, rules, &counts,
                                   stopRequested);
    // The failed call's, taken before anything else can change it.
    end.error = LastSystemError();
    GiveBack(buffer);
    end.copying = counts.copying.load();
    if (!options.quiet) EndLiveLine();
    TidyUpOutput(videoPath, video, counts.bytesWritten.load(), &end);
    CloseOutput(videoPath, video, IsStandardStream(options.videoPath), &end);
    return EndRun(options, image, &end);
}

// --split: the files of the recordings that the run wrote, for the final lines.
struct RecordingFile {
    std::string path;
    std::uint64_t bytes;
    bool lengthKnown;
    std::uint64_t ticks;
};

struct FolderListing {
    const std::string* videoPath;
    std::vector<std::string> names;
};

void TakeIfRecordingName(const char* name, void* context)
{
    FolderListing* listing = static_cast<FolderListing*>(context);
    if (IsRecordingName(name, *listing->videoPath, PATH_SEPARATORS, NAMES_IGNORE_CASE)) {
        listing->names.push_back(FolderOf(*listing->videoPath, PATH_SEPARATORS) + name);
    }
}

// The files of VIDEO's names that are there before the run.
std::vector<std::string> RecordingsThere(const std::string& videoPath)
{
    FolderListing listing = {&videoPath, {}};
    ListFolder(FolderOf(videoPath, PATH_SEPARATORS).c_str(), TakeIfRecordingName, &listing);
    return listing.names;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (NAMES_IGNORE_CASE && x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (NAMES_IGNORE_CASE && y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The lines before the final one: each file written, then those of the
// same names that were there and this run did not write.
std::vector<std::string> SplitLines(const std::vector<RecordingFile>& written, const std::vector<std::string>& there)
{
    std::vector<std::string> lines;
    for (const RecordingFile& file : written) {
        lines.push_back(RecordingLine(file.path, file.bytes, file.lengthKnown, file.ticks));
    }
    for (const std::string& name : there) {
        bool rewritten = false;
        for (const RecordingFile& file : written) rewritten = rewritten || SameName(file.path, name);
        if (!rewritten) lines.push_back(LeftAloneLine(name));
    }
    return lines;
}

// Each recording into a file of its own, named after VIDEO, the menus left out.
ExitCode ExtractRecordings(const Options& options, const ImageFile& image)
{
    // Nothing is written while any file of the run's names is there and -f was not given.
    std::vector<std::string> there = RecordingsThere(options.videoPath);
    if (!there.empty() && !options.force) {
        CloseFile(image.file);
        return TellOutputRefused(OutputExists, 0, there[0].c_str());
    }
    CopyRules rules = RulesFor(image, options);
    if (!options.quiet) StartProgress(image, rules, true, stopRequested, counts);
    Buffer buffer = TakeBuffer();
    RecordingTrack track = {};
    VideoStart start = {};
    RunEnd end = {};
    end.videoPath = options.videoPath.c_str();
    std::vector<RecordingFile> written;
    // The file now written, and its path, which must outlive it for the messages.
    std::string path;
    OutputFile video = {};
    bool open = false;
    OutputVerdict refused = OutputAccepted;
    int refusalError = 0;
    ClearSystemError();
    bool more = FindRecording(image.file, buffer.bytes, buffer.capacity, rules, &counts, &track, &start,
                              stopRequested, &end.result);
    end.error = LastSystemError();
    for (unsigned number = 1; more; ++number) {
        path = RecordingPath(options.videoPath, number, PATH_SEPARATORS);
        refused = OpenOutput(path.c_str(), options.force, ShareReading, image.identity, &video);
        if (refused != OutputAccepted) {
            refusalError = LastSystemError();
            break;
        }
        open = true;
        runVideoPath = path.c_str();
        runVideo = video;
        runVideoOpen.store(true);
        std::uint64_t before = counts.bytesWritten.load();
        ClearSystemError();
        if (video.emptyOnceVideoFound && !EmptyOutput(path.c_str(), video)) {
            end.result = WriteFailed;
            more = false;
        } else {
            more = CopyRecording(image.file, video.file, buffer.bytes, buffer.capacity, rules, &counts, &track, &start,
                                 stopRequested, &end.result);
        }
        end.error = LastSystemError();
        RecordingFile file = {path, counts.bytesWritten.load() - before, false, 0};
        file.lengthKnown = PieceLength(track, &file.ticks);
        written.push_back(file);
        if (!more) break;
        // The next recording begins: this one is whole.
        runVideoOpen.store(false);
        end.result = VideoCopied;
        CloseOutput(path.c_str(), video, false, &end);
        open = false;
        if (end.result != VideoCopied) break;
    }
    GiveBack(buffer);
    end.copying = counts.copying.load();
    if (!options.quiet) EndLiveLine();
    if (open) {
        TidyUpOutput(path.c_str(), video, written.back().bytes, &end);
        if (end.triedRemoval && end.removal == CreatedFileRemoved) written.pop_back();
    } else if (!written.empty()) {
        end.videoPath = written.back().path.c_str();
        end.written = static_cast<std::int64_t>(written.back().bytes);
        end.handedOver = written.back().bytes;
        end.outputIsFileOrDisk = true;
    }
    if (open) CloseOutput(path.c_str(), video, false, &end);
    std::vector<std::string> lines = SplitLines(written, there);
    if (refused != OutputAccepted) {
        CloseFile(image.file);
        ExitCode code = stopRequested.load() ? TellStoppedAtOpen(path.c_str())
                                             : TellOutputRefused(refused, refusalError, path.c_str());
        if (!options.quiet) PutFinalLine(false, options.videoPath.c_str(), lines);
        return code;
    }
    return EndRun(options, image, &end, lines);
}

}  // namespace

ExitCode Extract(const Options& asGiven)
{
    Options options = asGiven;
    ExitCode refused = ExitUsage;
    if (!PutVideoInFolder(&options, &refused)) return refused;
    const char* imagePath = options.imagePath.c_str();

    // Before the opens: a FIFO's open waits until its other end is opened.
    CatchStops();
    AtForcedEnd(SayForcedEnd);
    // What is typed at a terminal is no disc image: only --force reads it.
    if (IsStandardStream(options.imagePath) && IsTerminal(StandardInput) && !options.force) {
        Report(imagePath, TEXT_IMAGE_IS_TERMINAL, 0);
        Hint(TEXT_IMAGE_TERMINAL_HINT);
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
        Hint(TEXT_SEE_HELP);
        return ExitUsage;
    }
    return options.split ? ExtractRecordings(options, image) : ExtractIntoOne(options, image);
}
