// The two files of an extraction, for the window and the command line alike:
// what makes two files one, the rules for the output, and the opens that
// carry them out. The rules are written once, here and in files.cpp; the
// platform files (files_posix.cpp, files_win32.cpp) only ask the system
// and open as told.
#pragma once

#include <atomic>
#include <cstdint>

#include "block_copier.h"

// ---- What makes two files one ----

// A file's number on its volume. Either may be untold: Wine, for one, gives
// no volume for a handle that it inherited from the host.
struct FileKey {
    bool identified;  // the system gives it an identity at all: on Windows, only files and disks
    bool indexKnown;
    bool volumeKnown;
    std::uint64_t volume;
    std::uint64_t index;
};

struct FileIdentity {
    FileKey file;
    FileKey backingFile;  // the file whose bytes a loop device reads and writes; none elsewhere
};

enum Sameness { DifferentFiles, SameFile, MaybeSameFile };

// MaybeSameFile where the system does not tell enough to rule it out: the
// same number with a volume untold, or a number untold for a file or disk.
Sameness CompareFiles(const FileIdentity& a, const FileIdentity& b);

// ---- The rules for the output ----

// What the platform tells of the output: of its path before the open, or of
// the open file afterwards.
struct OutputFacts {
    bool standardStream;  // standard output, opened by the caller as it chose
    bool terminal;        // standard output is a terminal (a console on Windows)
    bool exists;          // the path leads to something that opens
    bool brokenLink;      // a link that leads nowhere or round in a circle
    bool fileOrDisk;      // a regular file or a disk: what a mistyped path could lose
    bool regularFile;     // a file that can be emptied
    FileIdentity identity;
};

enum OutputVerdict {
    OutputAccepted,
    OutputExists,      // a regular file or a disk is there and replacing it was not asked for
    OutputIsImage,     // the path leads to the image itself
    OutputMaybeImage,  // the system does not tell whether it is the image: refused all the same
    OutputBrokenLink,  // a link that leads nowhere or round in a circle
    OutputIsTerminal,  // standard output is a terminal and replacing was not asked for
    OutputBusy,        // another run writes it: the platform's lock on it is held (flock, the share mode)
    OutputFailed,      // the platform refused; the system's last error tells why
};

struct OutputDecision {
    OutputVerdict verdict;
    bool create;               // nothing is there: made anew, exclusively
    bool emptyOnceVideoFound;  // an existing regular file, replaced: left as it is until there is video
};

// `replace` is the command line's --force, and the window's choice of a file
// to overwrite: it also lets the video out onto a terminal. Nothing that the
// decision refuses has been changed. Made again from the facts of the open
// file, it must still accept: a path changed between the look and the open
// cannot lead to the image.
OutputDecision DecideOutput(const OutputFacts& facts, bool replace, const FileIdentity& image);

// ---- The opens ----
//
// Paths are the program's own strings: the bytes given on POSIX, UTF-8 on
// Windows (the command line takes its arguments so, and the window turns
// its choosers' ANSI paths into it).

struct ImageFile {
    BlockFile file;
    bool fileOrDisk;      // a regular file or a disk, not a pipe or a device
    FileIdentity identity;
    std::int64_t size;    // where a file or a disk ends; -1 for anything else (a pipe, a device)
    std::uint64_t start;  // where the reads begin: 0, or where standard input stands
};

struct OutputFile {
    BlockFile file;
    bool fileOrDisk;           // a regular file or a disk: it keeps what is written to it
    bool created;              // made by this run, so removed again if nothing is written to it
                               // (Windows: opened with the right to do that through this handle)
    bool emptyOnceVideoFound;  // an existing regular file, replaced: EmptyOutput before the first write
    FileIdentity identity;     // as the open found it, for the looks at its path later
};

// While a run holds the files: the window lets no other program open either
// of them; the command line lets others read them. Nobody else writes them.
// POSIX has no such modes: others may always read.
enum Sharing { ShareNothing, ShareReading };

// Opens the image for reading: the file at `path` from its start, or with
// `path` null standard input where it stands. A directory is refused.
bool OpenImage(const char* path, Sharing sharing, ImageFile* image);

// Opens the output as DecideOutput rules, without changing it, and holds it
// for this run: a second run on it meanwhile gets OutputBusy, also where it
// would be refused as there already. With `path` null it is standard
// output, as the caller opened it. Never touches the image.
OutputVerdict OpenOutput(const char* path, bool replace, Sharing sharing, const FileIdentity& image,
                         OutputFile* output);

// Whether the output's path still leads to the file this run opened: false
// once another program has put another file there or removed it. True where
// the system cannot tell them apart.
bool PathStillLeadsTo(const char* path, const OutputFile& output);

// Empties an output with `emptyOnceVideoFound`, once there is video to write
// to it. On ext4 (also under Wine) a file emptied by truncation is written
// back whole when the next descriptor of it closes, and the copy's own
// close, at the end of a run or a stop, would wait for that; so the file is
// emptied through, or followed by, another descriptor or handle of its own,
// closed at once while the file is still empty.
bool EmptyOutput(const char* path, const OutputFile& output);

// The search, then the copy into the output, in `buffer` of `capacity`
// bytes. Once the marker block is in hand the output's path must still lead
// to the file opened (OutputTaken otherwise, nothing written): another
// program may have removed or replaced it during the search. Only then is an
// existing output emptied, so that no video, a stop or a read error during
// the search leave it as it was; `counts` tell whether it was touched and
// whether emptied. `videoPath` null: standard output, which has no path.
ExtractResult ExtractIntoOutput(const ImageFile& image, const char* videoPath, const OutputFile& video,
                                unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
                                CopyCounts* counts, const std::atomic<bool>& stopRequested);

// For the platform files: the output that DecideOutput accepted, open on `file`.
OutputFile AcceptedOutput(BlockFile file, const OutputFacts& facts, const OutputDecision& decision);

// The size of the image's file or disk now, which may have changed since
// it was opened; -1 when it cannot be told. Not while the copier reads.
std::int64_t SizeNow(const ImageFile& image);

// False when closing reports an error (a delayed write failure).
bool CloseFile(BlockFile file);

// What became of an output that this run created and wrote nothing to.
enum CreatedFileFate {
    CreatedFileRemoved,    // still the run's own file and still empty: removed
    CreatedFileChanged,    // another program wrote to it, or put another file at its path: left
    CreatedFileGone,       // nothing is at its path any more
    CreatedFileNotRemoved, // the system would not look or remove; its last error tells why
};

// Before CloseFile: removes that output only while its path still leads to
// the very file this run created and that file is still empty, as this run's
// own descriptor or handle tells (on Windows, removed through the handle).
CreatedFileFate RemoveCreatedFile(const char* path, const OutputFile& output);

// Whether `path` names a folder that is there, and whether it names anything.
bool IsFolder(const char* path);
bool IsThere(const char* path);

// The separators of the platform's paths, the first the one it writes: "/",
// or "\\/" on Windows; and whether its file names ignore case (Windows).
extern const char PATH_SEPARATORS[];
extern const bool NAMES_IGNORE_CASE;

// Calls `each` with the name of every entry of `folder` ("" for the current
// one); false when the folder cannot be read.
bool ListFolder(const char* folder, void (*each)(const char* name, void* context), void* context);
