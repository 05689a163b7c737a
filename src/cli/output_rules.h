// Whether the output may be written, and how it is to be opened: the rules
// for an existing file, the image itself and broken links, for every
// platform. The platform files only gather the facts and open as told.
#pragma once

#include <string>

#include "file_identity.h"

// What the platform tells of the output: of its path before the open, or of
// the open file afterwards.
struct OutputFacts {
    bool standardStream;  // "-": standard output, opened by the caller as it chose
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
    OutputIsTerminal,  // standard output is a terminal and --force did not ask for it
    OutputBusy,        // another run writes it: the platform's lock on it is held (flock, the share mode)
    OutputFailed,      // the platform refused; LastSystemError() tells why
};

struct OutputDecision {
    OutputVerdict verdict;
    bool create;               // nothing is there: made anew, exclusively
    bool emptyOnceVideoFound;  // an existing regular file, replaced: left as it is until there is video
};

// `replace` is --force: it also lets the video out onto a terminal. Nothing that the decision refuses has been changed.
// Made again from the facts of the open file, it must still accept: a path
// changed between the look and the open cannot lead to the image.
OutputDecision DecideOutput(const OutputFacts& facts, bool replace, const FileIdentity& image);

// "-" as the image while standard input is a terminal: what is typed there is
// no disc image, so only --force reads it.
bool RefuseTerminalAsImage(bool standardStream, bool terminal, bool force);

// VIDEO that names a folder: the path of the output in it, the image's file
// name with ".vob" in place of its extension (added where it has none).
// `separators` are the platform's, the first of them the one to add: "/",
// or "\\/" on Windows, where "C:disc.nrg" names disc.nrg too.
std::string VideoPathInFolder(const std::string& folder, const std::string& imagePath, const char* separators);

// Whether `path` ends with one of `separators`: it can only name a folder.
bool EndsWithSeparator(const std::string& path, const char* separators);
