// Opening, measuring, closing and removing the two files of an extraction.
#pragma once

#include <cstdint>
#include <cstring>

#include "block_io.h"
#include "file_identity.h"
#include "output_rules.h"

struct ImageFile {
    BlockFile file;
    FileIdentity identity;
    std::int64_t size;    // where a file or a disk ends; -1 for anything else (a pipe, a device)
    std::uint64_t start;  // where the reads begin: 0, or where standard input stands
};

struct OutputFile {
    BlockFile file;
    bool positionTellsWritten;  // a regular file or a disk, whose position counts what was written
    std::int64_t start;         // where the run's first write lands: the file's end for standard
                                // output opened to append, whose position says 0 until then
    bool created;               // made by this run, so removed again if nothing is written to it
                                // (Windows: opened with the right to do that through this handle)
    bool emptyOnceVideoFound;   // an existing regular file, replaced: EmptyOutput before the first write
};

// The output that DecideOutput accepted, as OpenOutput opened it on `file`
// by its path.
inline OutputFile AcceptedOutput(BlockFile file, const OutputFacts& facts, const OutputDecision& decision)
{
    return {file, facts.fileOrDisk, 0, decision.create, decision.emptyOnceVideoFound};
}

// "-" is standard input as the image and standard output as the output;
// "./-" names a file called "-".
inline bool IsStandardStream(const char* path)
{
    return std::strcmp(path, "-") == 0;
}

// The separators of the platform's paths, the first the one it writes: "/",
// or "\\/" on Windows.
extern const char PATH_SEPARATORS[];

// Whether `path` names a folder that is there.
bool IsFolder(const char* path);

// Opens the image for reading: a file at its start, standard input where it
// stands. A directory is refused, and so is "-" for a standard input that the
// caller left closed.
bool OpenImage(const char* path, ImageFile* image);

// Opens the output as DecideOutput rules, without changing it, and holds it
// for this run: a second run on it meanwhile gets OutputBusy. Never touches
// the image, nor a standard output that the caller left closed.
OutputVerdict OpenOutput(const char* path, bool replace, const FileIdentity& image, OutputFile* output);

// Whether the output's path still leads to the file this run opened: false
// once another program has put another file there or removed it. True where
// the system cannot tell them apart.
bool PathStillLeadsTo(const char* path, const OutputFile& output);

// Empties an output with `emptyOnceVideoFound`, once there is video to write
// to it. Emptied through a descriptor or handle of its own, closed while the
// file is still empty: on ext4 (also under Wine) the whole of a file emptied
// by truncation is written back when the descriptor that emptied it is
// closed, and the copy's close, the program's exit, would wait for that. If
// the path no longer leads to the file opened, the copy's own one empties it.
bool EmptyOutput(const char* path, const OutputFile& output);

// The file's current position, or -1 when it has none. Only a query: safe
// while the copier reads or writes the same file on another thread.
std::int64_t CurrentOffset(BlockFile file);

// The bytes that this run has written to the output; -1 when that cannot be told.
inline std::int64_t BytesWritten(const OutputFile& output)
{
    std::int64_t at = output.positionTellsWritten ? CurrentOffset(output.file) : -1;
    return at >= 0 ? at - output.start : -1;
}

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
    CreatedFileNotRemoved, // the system would not look or remove; LastSystemError() tells why
};

// Before CloseFile: removes that output only while its path still leads to
// the very file this run created and that file is still empty, as this run's
// own descriptor or handle tells.
CreatedFileFate RemoveCreatedFile(const char* path, const OutputFile& output);
