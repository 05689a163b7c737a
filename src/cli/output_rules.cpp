// The rules for the output, on the facts that the platform gathered.
#include "output_rules.h"

#include <cstring>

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

std::string VideoPathInFolder(const std::string& folder, const std::string& imagePath, const char* separators)
{
    std::size_t slash = imagePath.find_last_of(separators);
    std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    // A drive's current folder, "C:disc.nrg", where a drive can be named.
    if (slash == std::string::npos && std::strchr(separators, '\\') != nullptr && name.size() > 1 &&
        name[1] == ':') {
        name.erase(0, 2);
    }
    // The extension is what follows the last dot, but not a name's first one (".hidden").
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    std::string path = folder;
    if (!EndsWithSeparator(path, separators)) path += separators[0];
    return path + name + ".vob";
}

bool EndsWithSeparator(const std::string& path, const char* separators)
{
    return !path.empty() && std::strchr(separators, path.back()) != nullptr;
}
