// The command line's own texts, in the build's character set; the engine's
// messages come from texts.h. docs/glossary.md keeps their words: one word
// for an option, the output file and the image, and each platform's units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern const char CLI_NAME[];  // the program's name, the start of every message

// --help, exit codes included, in the words of the platform it runs on,
// laid out to 79 columns.
std::string HelpText();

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

// Windows' console programs take options as /f, /q, /? too, in any case,
// and a name that begins with "/" is given as .\ or a full path; on POSIX
// such an argument is a path like any other.
extern const bool SLASH_OPTIONS;

// "2 839 947 264": a count in a message, its digits in groups of three.
std::string GroupedCount(std::uint64_t count);
// True where Russian takes the singular after the count: 1, 21, 101, not 11.
bool IsSingular(std::uint64_t count);
// The grouped count and the noun's form for it: "1 блок", "3 блока", "12 блоков".
std::string Counted(std::uint64_t count, const char* one, const char* few, const char* many);
// "1 байт", "2 байта", "5 байт".
std::string CountOfBytes(std::uint64_t count);

extern const char TEXT_LICENCE[];      // --version's lines after the copyright
extern const char TEXT_OWN_CONSOLE[];  // Windows: the last words in a console of the program's own
extern const char TEXT_SEE_HELP[];
extern const char TEXT_UNKNOWN_OPTION[];
extern const char TEXT_EXTRA_ARGUMENT[];
extern const char TEXT_FILES_MISSING[];
extern const char TEXT_OUTPUT_EXISTS[];
extern const char TEXT_OUTPUT_IS_IMAGE[];
extern const char TEXT_OUTPUT_MAYBE_IMAGE[];
extern const char TEXT_CANNOT_TELL[];
extern const char TEXT_BROKEN_LINK[];
extern const char TEXT_OUTPUT_IS_TERMINAL[];  // the platform's own word for a terminal
extern const char TEXT_IMAGE_IS_TERMINAL[];
extern const char TEXT_NOTHING_CHANGED[];
extern const char TEXT_EMPTY_OUTPUT_REMOVED[];
extern const char TEXT_EMPTY_OUTPUT_NOT_REMOVED[];
extern const char TEXT_OUTPUT_CHANGED_MEANWHILE[];
extern const char TEXT_OUTPUT_UNCHANGED[];
extern const char TEXT_BYTES_WRITTEN[];       // "Записано:", then the count of bytes
extern const char TEXT_IMAGE_ENDED_EARLY[];   // the reason of a read failure
extern const char TEXT_IMAGE_SHRANK[];
extern const char TEXT_SKIP_BAD_NEEDS_FILE[];
extern const char TEXT_UNREADABLE_ONE[];      // "Не прочитался 1 блок", and for 21, 31...
extern const char TEXT_UNREADABLE_MANY[];     // "Не прочитались 10 блоков"
extern const char* const TEXT_BLOCK_FORMS[3]; // for one, few, many
extern const char TEXT_ZERO_IN_ITS_PLACE[];
extern const char TEXT_ZEROS_IN_THEIR_PLACE[];
extern const char TEXT_IT_STARTS_AT[];
extern const char TEXT_THEY_START_AT[];
extern const char TEXT_FIRST_START_AT[];
extern const char TEXT_AND[];
extern const char TEXT_UNREADABLE_SHORT[];    // in the progress line
extern const char TEXT_OUTPUT_BUSY[];
extern const char TEXT_OUTPUT_TAKEN_MEANWHILE[];
extern const char TEXT_FOLDER_NEEDS_IMAGE_NAME[];
extern const char TEXT_NO_SUCH_FOLDER[];
extern const char TEXT_STOPPED[];
extern const char TEXT_STOPPED_BEFORE_VIDEO[];
extern const char TEXT_STOPPED_BEFORE_WRITING[];
extern const char TEXT_STOPPED_STREAM[];  // the output a pipe, a socket or a device
extern const char TEXT_ENDED_AT_ONCE[];   // a second Ctrl+C in a Windows console
extern const char TEXT_ENDED_EMPTY_OUTPUT_REMOVED[];

// Pieces of the progress line.
extern const char TEXT_SEARCHING[];
extern const char TEXT_READ[];
extern const char TEXT_OUT_OF[];
extern const char TEXT_COPIED[];
extern const char TEXT_LEFT_OUT[];  // --video-only: what was not written
extern const char TEXT_TIME_LEFT[];
extern const char TEXT_TIME_TAKEN[];
extern const char TEXT_PER_SECOND[];
// Bytes, KiB, MiB, GiB and TiB as the platform's own tools name them.
extern const char* const TEXT_UNITS[5];
