// What makes a file the same file by whatever path it is reached, and how
// sure the system lets us be of that.
#pragma once

#include <cstdint>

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
