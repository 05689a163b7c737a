// Reading the command line into Options.
#include "options.h"

#include "cli_texts.h"

namespace {

// A cluster of short options such as "-fq". Returns false when a letter is
// unknown; the known ones are taken all the same.
bool TakeShortOptions(const std::string& arg, Options* options)
{
    bool known = true;
    for (std::size_t i = 1; i < arg.size(); ++i) {
        switch (arg[i]) {
        case 'f': options->force = true; break;
        case 'q': options->quiet = true; break;
        case 'h': options->help = true; break;
        case 'V': options->version = true; break;
        case '?':
            // The help where "/?" is, as Windows' console programs take it.
            if (SLASH_OPTIONS) options->help = true;
            else known = false;
            break;
        default: known = false; break;
        }
    }
    return known;
}

bool TakeLongOption(const std::string& arg, Options* options)
{
    if (arg == "--force") options->force = true;
    else if (arg == "--quiet") options->quiet = true;
    else if (arg == "--help") options->help = true;
    else if (arg == "--version") options->version = true;
    else if (arg == "--skip-bad") options->skipBad = true;
    else if (arg == "--video-only") options->videoOnly = true;
    else return false;
    return true;
}

// One of Windows' /f, /q, /h, /? and /V, in any case.
bool TakeSlashOption(const std::string& arg, Options* options)
{
    if (arg.size() != 2) return false;
    switch (arg[1]) {
    case 'f': case 'F': options->force = true; return true;
    case 'q': case 'Q': options->quiet = true; return true;
    case 'h': case 'H': case '?': options->help = true; return true;
    case 'v': case 'V': options->version = true; return true;
    }
    return false;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* options, const char** problem,
                  std::string* culprit)
{
    std::vector<std::string> paths;
    std::string unknown;  // the first option that is not the program's
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // "-" alone is a name, and "--" makes every later argument one.
        bool dashOption = arg.size() > 1 && arg[0] == '-';
        bool slashOption = SLASH_OPTIONS && arg.size() > 1 && arg[0] == '/';
        if (optionsEnded || (!dashOption && !slashOption)) {
            paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        bool known = slashOption     ? TakeSlashOption(arg, options)
                     : arg[1] == '-' ? TakeLongOption(arg, options)
                                     : TakeShortOptions(arg, options);
        if (!known && unknown.empty()) unknown = arg;
    }
    // Help and version need no paths, and win over any mistake on the line.
    if (options->help || options->version) return true;
    if (!unknown.empty()) {
        *problem = TEXT_UNKNOWN_OPTION;
        *culprit = unknown;
        return false;
    }
    if (paths.size() > 2) {
        *problem = TEXT_EXTRA_ARGUMENT;
        *culprit = paths[2];
        return false;
    }
    if (paths.size() < 2 || paths[0].empty() || paths[1].empty()) {
        *problem = TEXT_FILES_MISSING;
        culprit->clear();
        return false;
    }
    options->imagePath = paths[0];
    options->videoPath = paths[1];
    return true;
}
