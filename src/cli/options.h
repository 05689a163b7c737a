// The command line's words: its options, the names IMAGE and VIDEO, the help
// that tells them, and the exit codes it lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One exit code per outcome, as --help and the manual page list them.
enum ExitCode {
    ExitVideoCopied = 0,
    ExitNoVideoFound = 1,
    ExitUsage = 2,
    ExitImageOpenFailed = 3,   // also a terminal as standard input without --force
    ExitOutputOpenFailed = 4,  // also an existing output without --force, the image itself or what may be
                               // it, a broken link, and a terminal as standard output without --force
    ExitReadFailed = 5,
    ExitWriteFailed = 6,       // also --help or --version that cannot be written
    ExitSomeUnreadable = 7,    // --skip-bad: the video copied, but some of its blocks unreadable (zeros in their place)
    ExitHungUp = 129,          // what shells report for a program ended by SIGHUP (terminal closed)
    ExitStopped = 130,         // and by SIGINT (Ctrl-C)
    ExitTerminated = 143,      // and by SIGTERM
};

struct Options {
    bool force = false;      // -f, --force: an existing output file may be replaced
    bool quiet = false;      // -q, --quiet: no progress, no final line
    bool help = false;       // -h, --help
    bool version = false;    // -V, --version
    bool skipBad = false;    // --skip-bad: blocks that cannot be read are written as zeros
    bool videoOnly = false;  // --video-only: only the blocks that are video packs
    bool split = false;      // --split: each recording in a file of its own, as --video-only writes
    std::string imagePath;
    std::string videoPath;
};

enum UsageProblem {
    NoUsageProblem,
    UnknownOption,
    ExtraArgument,
    FilesMissing,  // neither name given
    VideoMissing,  // the image's alone
    EmptyName,     // "" for either
    SplitIntoStream,
};

// `args` holds the program's arguments without its name. On a usage error
// returns the problem, with `*culprit` the argument at fault (empty when
// none is).
UsageProblem ParseOptions(const std::vector<std::string>& args, Options* options, std::string* culprit);

// "-" is standard input as the image and standard output as the output;
// "./-" names a file called "-".
bool IsStandardStream(const std::string& path);

// A path that names a descriptor rather than a file: /dev/stdin, /dev/fd/N,
// /proc/self/fd/N and their kin (what a shell's <(...) gives). Its name is
// no name to give a video.
bool NamesADescriptor(const std::string& path);

// VIDEO that names a folder: the path of the output in it, the image's file
// name with ".vob" in place of its extension (added where it has none).
// `separators` are the platform's, the first of them the one to add: "/",
// or "\\/" on Windows, where "C:disc.nrg" names disc.nrg too.
std::string VideoPathInFolder(const std::string& folder, const std::string& imagePath, const char* separators);

// Whether `path` ends with one of `separators`: it can only name a folder.
bool EndsWithSeparator(const std::string& path, const char* separators);

// --split: the file of recording `number` (from 1), named after VIDEO with
// the number before its extension, two digits or more: "video.vob" gives
// "video-01.vob", ..., "video-100.vob".
std::string RecordingPath(const std::string& videoPath, unsigned number, const char* separators);

// The folder that VIDEO's files go to, as a path to list ("" for the current
// one), and whether `fileName` in it is one of RecordingPath's names for VIDEO
// (`caseless`: on a system whose names ignore case, by any case).
std::string FolderOf(const std::string& videoPath, const char* separators);
bool IsRecordingName(const std::string& fileName, const std::string& videoPath, const char* separators,
                     bool caseless);

// --help, exit codes included, in the words of the platform it runs on,
// laid out to 79 columns.
std::string HelpText();

// --version: the name, the version, the copyright and the licence.
std::string VersionText();

// The help's layout: a paragraph (a blank line when its text is empty), or
// an entry: an option or an exit code with what it does. Consecutive entries
// form a table whose second column begins where the longest term leaves
// room; the text of either is wrapped between words, and a text's own line
// breaks begin a new line. Each line is at most `width` characters.
struct HelpBlock {
    bool entry;
    std::string term;
    std::string text;
};
std::string LayOutHelp(const std::vector<HelpBlock>& blocks, std::size_t width);

// ---- The platform's words, from options_posix.cpp and options_win32.cpp ----

// Windows' console programs take options as /f, /q, /? too, in any case,
// and a name that begins with "/" is given as .\ or a full path; on POSIX
// such an argument is a path like any other.
extern const bool SLASH_OPTIONS;

// What the help is made of: an entry (an option or an exit code) or, with
// `term` null, a paragraph. Texts hold {name} for the platform's words.
struct HelpSource {
    const char* term;
    const char* text;
};

// The words that differ by platform, and the help's entries of its own.
struct PlatformWord {
    const char* name;  // in a text as {name}
    const char* text;
};
extern const std::vector<PlatformWord> PLATFORM_WORDS;
extern const std::vector<HelpSource> PLATFORM_STOP_CODES;
