// The rules for the two files, on the facts that the platform files gather,
// and the extraction into an output that is readied only once there is video.
#include "files.h"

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

OutputDecision DecideOutput(const OutputFacts& facts, bool replace, const FileIdentity& image)
{
    OutputDecision decision = {OutputAccepted, false, false};
    if (facts.brokenLink) {
        decision.verdict = OutputBrokenLink;
        return decision;
    }
    // Where the system cannot tell the two apart, the output is refused all
    // the same: better a run refused than an image overwritten.
    switch (CompareFiles(facts.identity, image)) {
    case SameFile: decision.verdict = OutputIsImage; return decision;
    case MaybeSameFile: decision.verdict = OutputMaybeImage; return decision;
    case DifferentFiles: break;
    }
    // The caller opened standard output as it was told to (`> file`): it is
    // neither refused for being there, nor emptied, nor removed.
    // Nor is it written to a terminal unasked: megabytes of binary between
    // the redraws of the progress line, and a garbled terminal after them.
    if (facts.standardStream && facts.terminal && !replace) decision.verdict = OutputIsTerminal;
    if (facts.standardStream) return decision;
    if (facts.exists && facts.fileOrDisk && !replace) {
        decision.verdict = OutputExists;
        return decision;
    }
    decision.create = !facts.exists;
    decision.emptyOnceVideoFound = facts.exists && facts.regularFile;
    return decision;
}

OutputFile AcceptedOutput(BlockFile file, const OutputFacts& facts, const OutputDecision& decision)
{
    return {file, facts.fileOrDisk, decision.create, decision.emptyOnceVideoFound, facts.identity};
}

ExtractResult ExtractIntoOutput(const ImageFile& image, const char* videoPath, const OutputFile& video,
                                unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
                                CopyCounts* counts, const std::atomic<bool>& stopRequested)
{
    VideoStart start = {};
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(image.file, buffer, capacity, rules, counts, &start, stopRequested, &ended)) return ended;
    if (stopRequested.load()) return Stopped;
    if (videoPath != nullptr && video.fileOrDisk && !PathStillLeadsTo(videoPath, video)) return OutputTaken;
    counts->copying.store(true);
    if (video.emptyOnceVideoFound) {
        counts->outputEmptied.store(true);
        if (!EmptyOutput(videoPath, video)) return WriteFailed;
    }
    return CopyVideo(image.file, video.file, buffer, capacity, rules, counts, start, stopRequested);
}
