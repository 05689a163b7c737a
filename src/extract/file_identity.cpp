// Comparing two files by what the system tells of them.
#include "file_identity.h"

namespace {

Sameness CompareKeys(const FileKey& a, const FileKey& b)
{
    if (!a.identified || !b.identified) return DifferentFiles;
    // Two volumes that are told and differ hold no file in common, numbers or none.
    if (a.volumeKnown && b.volumeKnown && a.volume != b.volume) return DifferentFiles;
    if (!a.indexKnown || !b.indexKnown) return MaybeSameFile;
    if (a.index != b.index) return DifferentFiles;
    if (!a.volumeKnown || !b.volumeKnown) return MaybeSameFile;
    return a.volume == b.volume ? SameFile : DifferentFiles;
}

// SameFile wins over MaybeSameFile, which wins over DifferentFiles.
Sameness Strongest(Sameness a, Sameness b)
{
    if (a == SameFile || b == SameFile) return SameFile;
    if (a == MaybeSameFile || b == MaybeSameFile) return MaybeSameFile;
    return DifferentFiles;
}

}  // namespace

Sameness CompareFiles(const FileIdentity& a, const FileIdentity& b)
{
    // A loop device is the file behind it, and two over one file are one.
    Sameness s = CompareKeys(a.file, b.file);
    s = Strongest(s, CompareKeys(a.file, b.backingFile));
    s = Strongest(s, CompareKeys(a.backingFile, b.file));
    return Strongest(s, CompareKeys(a.backingFile, b.backingFile));
}
