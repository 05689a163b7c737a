// What the program says on standard error, in one shape:
// "kelto-extract: «NAME»: WHAT HAPPENED: SYSTEM'S REASON", and on a line of
// its own what to do next. The texts, how counts, sizes and names are
// written in them, and what each end of a run says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "block_copier.h"
#include "files.h"
#include "options.h"

extern const char CLI_NAME[];  // the program's name, the start of every message

// ---- Counts, sizes and names, as the messages and the live line write them ----

// Decimal digits of a count.
std::string FormatCount(std::uint64_t count);
// "2 839 947 264": a count in a message, its digits in groups of three.
std::string GroupedCount(std::uint64_t count);
// True where Russian takes the singular after the count: 1, 21, 101, not 11.
bool IsSingular(std::uint64_t count);
// The grouped count and the noun's form for it: "1 блок", "3 блока", "12 блоков".
std::string Counted(std::uint64_t count, const char* one, const char* few, const char* many);
// "1 байт", "2 байта", "5 байт".
std::string CountOfBytes(std::uint64_t count);
// "512 Б", "1,5 ГиБ": binary units, one decimal, cut rather than rounded.
std::string FormatSize(std::uint64_t bytes);
// How many characters a UTF-8 text shows on a terminal.
std::size_t CharacterCount(const std::string& text);

// A file name as a message shows it: control characters (C0, DEL, C1),
// characters that reorder or break a line on a terminal (bidi controls,
// line separators) and bytes that are not valid UTF-8 are written as
// escapes, \e, \n, \x9b, \u202e, so that a name cannot move the cursor,
// retitle the terminal or forge a line. Its own backslashes are doubled
// so that they are told from an escape's, but where the backslash is the
// path's separator only in a name that has other escapes. A name with
// nothing to escape comes back as it is.
std::string EscapedName(const std::string& name, bool backslashSeparates);
// As the platform's paths are: "\\" separates on Windows.
std::string EscapedName(const std::string& name);

// ---- The system's reason ----

// The error of the last failed platform call on this thread, 0 when none;
// and the system's text for it, in UTF-8.
void ClearSystemError();
int LastSystemError();
std::string SystemErrorText(int error);

// ---- Messages ----

// A whole message about `path` (none when null). `systemError` 0 adds no reason.
void Report(const char* path, const char* text, int systemError);
// "kelto-extract: «PATH»: ", or "kelto-extract: " where `path` is null: how a message begins.
std::string MessageOpening(const char* path);
// What to do next, on a line of its own after a message.
void Hint(const char* text);

// A mistake on the command line, and the hint to the help.
void TellUsageProblem(UsageProblem problem, const std::string& culprit);

// The output at `videoPath` was refused before anything of it was changed.
ExitCode TellOutputRefused(OutputVerdict verdict, int error, const char* videoPath);

// A second Ctrl+C (`keyName`) ended the program at once, and the empty
// output at `removedPath` (null: none) went: in one write.
void TellForcedEnd(const char* keyName, const char* removedPath);

// A stop that came while `path` was being opened (a FIFO waits there for its other end).
ExitCode TellStoppedAtOpen(const char* path);

// How a run that got as far as the copier ended, as the tidy-up left it.
struct RunEnd {
    const char* videoPath;          // the output, the last one of --split's
    ExtractResult result;
    int error;                      // the failed call's, for a read or write failure
    bool copying;                   // the video was found and the output touched
    std::int64_t written;           // bytes this run put in the output; -1 where that tells
                                    // nothing of what it keeps (a pipe, a device)
    std::uint64_t handedOver;       // bytes that its writes took, whatever it is
    bool outputIsFileOrDisk;        // it keeps what is written, and was there unless created
    bool triedRemoval;              // the output was the run's own and empty, and its removal tried
    CreatedFileFate removal;
    int removalError;
    std::int64_t imageSizeAtOpen;   // for an image that ended early: had it shrunk?
    std::int64_t imageSizeNow;
    bool emptied;                   // an existing output, emptied for the copy
    bool stoppedAfterCopy;          // a stop came once the video was whole
    bool quiet;                     // no final line follows: the last message tells how much
    const CopyCounts* counts;
};

// The messages at a run's end: the outcome, what became of the output, the
// blocks that could not be read; and the exit code.
ExitCode TellRunEnd(const Options& options, const RunEnd& end);

// --split's lines before the final line: a file written, with its size and
// how long it plays where its clock tells it (in 90 kHz ticks); a file of
// the same names that this run did not write (an earlier run's), left as it was.
std::string RecordingLine(const std::string& path, std::uint64_t bytes, bool lengthKnown, std::uint64_t ticks);
std::string LeftAloneLine(const std::string& path);

// ---- The texts that other parts say ----

extern const char TEXT_SEE_HELP[];  // the hint after a mistake: the platform's way to the help
extern const char TEXT_IMAGE_OPEN_FAILED[];
extern const char TEXT_OUTPUT_FAILED[];       // --help or --version not written
extern const char TEXT_OUTPUT_IS_TERMINAL[];  // the platform's own word for a terminal
extern const char TEXT_OUTPUT_TERMINAL_HINT[];
extern const char TEXT_IMAGE_IS_TERMINAL[];
extern const char TEXT_IMAGE_TERMINAL_HINT[];
extern const char TEXT_SKIP_BAD_NEEDS_FILE[];
extern const char TEXT_FOLDER_NEEDS_IMAGE_NAME[];
extern const char TEXT_GIVE_VIDEO_NAME[];
extern const char TEXT_NO_SUCH_FOLDER[];
extern const char TEXT_NOT_A_FOLDER[];
extern const char TEXT_ENDED_AT_ONCE[];   // a second Ctrl+C in a Windows console; {key} is the key's name
extern const char TEXT_EMPTY_OUTPUT_REMOVED[];
// Bytes, KiB, MiB, GiB and TiB as the platform's own tools name them.
extern const char* const TEXT_UNITS[5];
