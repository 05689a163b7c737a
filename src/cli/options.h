// The command line: two paths and a few switches.
#pragma once

#include <string>
#include <vector>

struct Options {
    bool force = false;    // -f, --force: an existing output file may be replaced
    bool quiet = false;    // -q, --quiet: no progress, no final line
    bool help = false;     // -h, --help
    bool version = false;  // -V, --version
    bool skipBad = false;  // --skip-bad: blocks that cannot be read are written as zeros
    bool videoOnly = false;  // --video-only: only the blocks that are video packs
    std::string imagePath;
    std::string videoPath;
};

// `args` holds the program's arguments without its name. Returns false on a
// usage error: `*problem` is then the text to show and `*culprit` the argument
// at fault (empty when none is).
bool ParseOptions(const std::vector<std::string>& args, Options* options, const char** problem,
                  std::string* culprit);
