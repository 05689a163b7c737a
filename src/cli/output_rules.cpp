// The rules for the output, on the facts that the platform gathered.
#include "output_rules.h"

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

bool RefuseTerminalAsImage(bool standardStream, bool terminal, bool force)
{
    return standardStream && terminal && !force;
}
