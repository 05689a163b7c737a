// The messages on standard error and their texts, the words for counts,
// sizes and names in them, and what each end of a run says.
#include "report.h"

#include <cstring>

#include "console.h"
#include "stop.h"

const char CLI_NAME[] = "kelto-extract";

// The texts of the messages. Each says what happened, in lower case after
// the name it is about, with no full stop, and fits one line of 79 columns
// with a name of a dozen characters; a line of its own, with a capital and
// a full stop, says what to do next where there is something to do.
const char TEXT_IMAGE_OPEN_FAILED[] = "не удалось открыть образ";
const char TEXT_OUTPUT_FAILED[] = "ошибка вывода";
const char TEXT_FOLDER_NEEDS_IMAGE_NAME[] = "это папка, а у образа из канала нет имени для файла видео";
const char TEXT_GIVE_VIDEO_NAME[] = "Укажите файл видео с именем, например папка/видео.vob.";
const char TEXT_NO_SUCH_FOLDER[] = "нет такой папки";
const char TEXT_NOT_A_FOLDER[] = "это не папка";
const char TEXT_ENDED_AT_ONCE[] = "повторное нажатие {key}: программа завершена сразу";
const char TEXT_EMPTY_OUTPUT_REMOVED[] = "пустой файл видео удалён";

namespace {

const char TEXT_UNKNOWN_OPTION[] = "неизвестный параметр";
const char TEXT_EXTRA_ARGUMENT[] = "лишний аргумент: нужны только образ и файл видео";
const char TEXT_FILES_MISSING[] = "не указаны образ и файл видео";
const char TEXT_VIDEO_MISSING[] = "не указан файл видео";
const char TEXT_EMPTY_NAME[] = "пустое имя файла";
const char TEXT_SPLIT_INTO_STREAM[] = "с --split каждая запись пишется в свой файл, а не в поток";
const char TEXT_LEFT_ALONE[] = "файл от прежнего запуска, не изменён";
const char TEXT_OUTPUT_OPEN_FAILED[] = "не удалось открыть файл видео";
const char TEXT_READ_FAILED[] = "ошибка чтения";
const char TEXT_WRITE_FAILED[] = "ошибка записи";
const char TEXT_NO_VIDEO_FOUND[] = "в образе не найдено видео";
const char TEXT_OUTPUT_EXISTS[] = "файл уже есть";
const char TEXT_USE_FORCE[] = "Чтобы заменить его, укажите -f.";
const char TEXT_OUTPUT_IS_IMAGE[] = "это сам образ";
const char TEXT_OUTPUT_MAYBE_IMAGE[] = "возможно, это сам образ: система не позволяет их различить";
const char TEXT_BROKEN_LINK[] = "это ссылка, которая не ведёт к файлу";
const char TEXT_OUTPUT_BUSY[] = "в этот файл сейчас пишет другая программа";
const char TEXT_EMPTY_OUTPUT_NOT_REMOVED[] = "не удалось удалить пустой файл видео";
const char TEXT_OUTPUT_CHANGED_MEANWHILE[] = "файл не удалён: тем временем его изменила другая программа";
const char TEXT_OUTPUT_UNCHANGED[] = "файл не изменён";
const char TEXT_BYTES_WRITTEN[] = "записано";
const char TEXT_BYTES_HANDED_OVER[] = "передано";
const char TEXT_IMAGE_ENDED_EARLY[] = "образ закончился раньше, чем следует из его размера";
const char TEXT_IMAGE_SHRANK[] = "образ стал короче, пока его читали";
// By the count's form: 1, 21; 2 to 4, 22 to 24; the rest.
const char* const TEXT_UNREADABLE[3] = {"не прочитался {blocks} ({size}) по смещению {at}",
                                        "не прочитались {blocks} ({size}), первый по смещению {at}",
                                        "не прочиталось {blocks} ({size}), первый по смещению {at}"};
const char* const TEXT_BLOCK_FORMS[3] = {"блок", "блока", "блоков"};
const char TEXT_ZERO_IN_ITS_PLACE[] = "на месте нечитаемого блока нули";
const char TEXT_ZEROS_IN_THEIR_PLACE[] = "на месте нечитаемых блоков нули";
const char TEXT_ZEROS_IN_SOME[] = "нули на месте {count} из них, остальные были до начала видео";
const char TEXT_LEFT_OUT_ONE[] = "нечитаемый блок в файл не записан";
const char TEXT_LEFT_OUT_ALL[] = "нечитаемые блоки в файл не записаны";
const char TEXT_LEFT_OUT_SOME[] = "в файл не записаны {count} из них, остальные были до начала видео";
const char TEXT_LEFT_OUT_ALL_SPLIT[] = "нечитаемые блоки в файлы видео не записаны";
const char TEXT_WHOLE_ONE[] = "файл цел: нечитаемый блок был до начала видео";
const char TEXT_WHOLE_ALL[] = "файл цел: нечитаемые блоки были до начала видео";
const char TEXT_START_MAY_BE_LOST[] = "возможно, видео начиналось с нечитаемого блока перед ним";
const char TEXT_OUTPUT_TAKEN_MEANWHILE[] = "файл заменён или удалён во время копирования";
const char TEXT_VIDEO_IN_FORMER_FILE[] = "Видео записано в прежний файл, которого по этому пути больше нет.";
const char TEXT_OUTPUT_TAKEN_DURING_SEARCH[] = "файл заменён или удалён во время поиска видео";
const char TEXT_STOPPED[] = "копирование остановлено";
const char TEXT_STOPPED_BEFORE_VIDEO[] = "поиск видео остановлен";
const char TEXT_STOPPED_BEFORE_WRITING[] = "копирование остановлено, в файл ничего не записано";
const char TEXT_STOPPED_EMPTIED[] = "копирование остановлено; файл очищен, а видео в нём нет";
const char TEXT_EMPTIED_NOTHING_WRITTEN[] = "файл очищен, а видео в нём нет";
const char TEXT_STOPPED_AFTER_COPY[] = "видео скопировано целиком, но программа остановлена";

// A no-break space: a count and its word, a size and its unit, stay on one line.
const char NBSP[] = "\u00a0";

const char HEX[] = "0123456789abcdef";

std::string ByteEscape(unsigned char byte)
{
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case 0x1B: return "\\e";
    }
    return std::string("\\x") + HEX[byte >> 4] + HEX[byte & 0xF];
}

std::string CodePointEscape(std::uint32_t c)
{
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) text += HEX[(c >> shift) & 0xF];
    return text;
}

// Characters that reorder or break the text around them on a terminal.
bool IsLayoutControl(std::uint32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

// The length of the well-formed UTF-8 sequence at `at`, and its code point;
// 0 when the bytes there are not one.
std::size_t Sequence(const std::string& text, std::size_t at, std::uint32_t* c)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                         : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    *c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        *c = (*c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no characters.
    static const std::uint32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (*c < SMALLEST[length] || (*c >= 0xD800 && *c <= 0xDFFF) || *c > 0x10FFFF) return 0;
    return length;
}

// The UTF-8 sequences of `text` start at bytes that are not continuation bytes.
bool StartsCharacter(unsigned char byte)
{
    return (byte & 0xC0) != 0x80;
}

std::string Quoted(const char* path)
{
    return "«" + EscapedName(path) + "»";
}

// "kelto-extract: «PATH»: ", or without the path where there is none.
std::string Opening(const char* path)
{
    std::string opening = std::string(CLI_NAME) + ": ";
    return path == nullptr ? opening : opening + Quoted(path) + ": ";
}

// ": SYSTEM'S REASON", nothing for 0.
std::string Reason(int systemError)
{
    return systemError == 0 ? std::string() : ": " + SystemErrorText(systemError);
}

// A message is written whole, in one write.
void Say(const std::string& message)
{
    PutText(StandardError, message + "\n");
}

// `pattern` with each {name} of `values` replaced by its text.
struct Value {
    const char* name;
    std::string text;
};
std::string Filled(std::string pattern, std::initializer_list<Value> values)
{
    for (const Value& value : values) {
        std::string placeholder = std::string("{") + value.name + "}";
        std::size_t at = pattern.find(placeholder);
        if (at != std::string::npos) pattern.replace(at, placeholder.size(), value.text);
    }
    return pattern;
}

// How much a run that ended early left in the output: written to a file or
// a disk, handed over to a pipe or a device (what it kept is not known).
void ReportKept(const char* videoPath, const RunEnd& end)
{
    bool file = end.written >= 0;
    std::uint64_t bytes = file ? static_cast<std::uint64_t>(end.written) : end.handedOver;
    std::string text = std::string(file ? TEXT_BYTES_WRITTEN : TEXT_BYTES_HANDED_OVER) + " " + CountOfBytes(bytes);
    Report(videoPath, text.c_str(), 0);
}

// What became of the empty file that this run made; nothing to say when it is gone.
void ReportCreatedFile(const char* videoPath, CreatedFileFate fate, int error)
{
    switch (fate) {
    case CreatedFileRemoved: Report(videoPath, TEXT_EMPTY_OUTPUT_REMOVED, 0); break;
    case CreatedFileChanged: Report(videoPath, TEXT_OUTPUT_CHANGED_MEANWHILE, 0); break;
    case CreatedFileNotRemoved: Report(videoPath, TEXT_EMPTY_OUTPUT_NOT_REMOVED, error); break;
    case CreatedFileGone: break;
    }
}

// The index of the form that Russian takes after `count`: 1, 21, 101; 2
// to 4, 22 to 24, but not 12 to 14; the rest.
int FormFor(std::uint64_t count)
{
    std::uint64_t last = count % 10;
    std::uint64_t tens = count % 100;
    return IsSingular(count) ? 0 : last >= 2 && last <= 4 && (tens < 12 || tens > 14) ? 1 : 2;
}

// What --skip-bad could not read, of the image: how many blocks and where
// the first was, "не прочиталось 10 блоков (20,0 КиБ), первый по смещению
// 204 800";
// and of the output, what it holds in their place: zeros, nothing with
// --video-only and --split, which leave such blocks out, or all of it where
// they lay before the video's start, as far as the run got.
void TellUnreadable(const char* imagePath, const char* videoPath, const CopyCounts& counts, bool videoOnly,
                    bool split)
{
    std::uint64_t blocks = counts.read.unreadableBlocks.load();
    if (blocks == 0) return;
    std::string said = Filled(TEXT_UNREADABLE[FormFor(blocks)],
                              {{"blocks", Counted(blocks, TEXT_BLOCK_FORMS[0], TEXT_BLOCK_FORMS[1], TEXT_BLOCK_FORMS[2])},
                               {"size", FormatSize(counts.read.unreadableBytes.load())},
                               {"at", GroupedCount(counts.read.firstUnreadable)}});
    Report(imagePath, said.c_str(), 0);
    bool one = blocks == 1;
    std::uint64_t inVideo = counts.unreadableInVideo.load();
    std::string some = Filled(videoOnly ? TEXT_LEFT_OUT_SOME : TEXT_ZEROS_IN_SOME, {{"count", GroupedCount(inVideo)}});
    std::string held = inVideo == 0 ? (one ? TEXT_WHOLE_ONE : TEXT_WHOLE_ALL)
                       : inVideo < blocks ? some
                       : split            ? TEXT_LEFT_OUT_ALL_SPLIT
                       : videoOnly        ? (one ? TEXT_LEFT_OUT_ONE : TEXT_LEFT_OUT_ALL)
                                          : (one ? TEXT_ZERO_IN_ITS_PLACE : TEXT_ZEROS_IN_THEIR_PLACE);
    // --split's blocks lie in any of its files.
    const char* about = split ? nullptr : videoPath;
    if (inVideo > 0 || !counts.startMayBeUnread) Report(about, held.c_str(), 0);
    if (counts.startMayBeUnread) Report(about, TEXT_START_MAY_BE_LOST, 0);
}

// Whether the output lacks something that could not be read: zeros in it
// (or, left out by --video-only, blocks missing from it), or a video's
// first block that may have been the unreadable one before it.
bool VideoDamaged(const CopyCounts& counts)
{
    return counts.unreadableInVideo.load() > 0 || counts.startMayBeUnread;
}

// The image's reads ended short of its size: it was cut shorter meanwhile,
// or the drive or share stopped delivering.
std::string EndedEarlyText(const RunEnd& end)
{
    bool shrank = end.imageSizeNow >= 0 && end.imageSizeNow < end.imageSizeAtOpen;
    return shrank ? TEXT_IMAGE_SHRANK : TEXT_IMAGE_ENDED_EARLY;
}

// A stop, by how far the run had come. Only a file or a disk tells how much
// it holds; what a pipe or a socket took of its last piece is not known.
const char* StoppedText(const RunEnd& end)
{
    return end.stoppedAfterCopy              ? TEXT_STOPPED_AFTER_COPY
           : !end.copying                    ? TEXT_STOPPED_BEFORE_VIDEO
           : end.written == 0 && end.emptied ? TEXT_STOPPED_EMPTIED
           : end.written == 0                ? TEXT_STOPPED_BEFORE_WRITING
                                             : TEXT_STOPPED;
}

// Another program removed the output or put another file at its path:
// during the search, before anything was written, or during the copy.
const char* TakenText(const RunEnd& end)
{
    return end.copying ? TEXT_OUTPUT_TAKEN_MEANWHILE : TEXT_OUTPUT_TAKEN_DURING_SEARCH;
}

// What each end of the copy says, of which of the two files, with the
// failed call's reason or not, and the exit code; a stop's code is its
// signal's (StopExitCode).
struct Ending {
    ExtractResult result;
    ExitCode code;
    bool ofImage;
    const char* text;  // null: made from the run's end
    bool withReason;
};

const Ending ENDINGS[] = {
    {VideoCopied, ExitVideoCopied, false, nullptr, false},
    {NoVideoFound, ExitNoVideoFound, true, TEXT_NO_VIDEO_FOUND, false},
    {ReadFailed, ExitReadFailed, true, TEXT_READ_FAILED, true},
    {ImageEndedEarly, ExitReadFailed, true, nullptr, false},
    {WriteFailed, ExitWriteFailed, false, TEXT_WRITE_FAILED, true},
    {Stopped, ExitStopped, false, nullptr, false},
    {OutputTaken, ExitWriteFailed, false, nullptr, false},
};

const Ending& EndingOf(ExtractResult result)
{
    for (const Ending& ending : ENDINGS) {
        if (ending.result == result) return ending;
    }
    return ENDINGS[0];
}

struct Refusal {
    OutputVerdict verdict;
    const char* text;
};

// The refusals that say one thing of the output; the others name the image or the reason too.
const Refusal REFUSALS[] = {
    {OutputExists, TEXT_OUTPUT_EXISTS},
    {OutputIsTerminal, TEXT_OUTPUT_IS_TERMINAL},
    {OutputBusy, TEXT_OUTPUT_BUSY},
    {OutputIsImage, TEXT_OUTPUT_IS_IMAGE},
    {OutputMaybeImage, TEXT_OUTPUT_MAYBE_IMAGE},
};

}  // namespace

void Report(const char* path, const char* text, int systemError)
{
    Say(Opening(path) + text + Reason(systemError));
}

std::string MessageOpening(const char* path)
{
    return Opening(path);
}

void Hint(const char* text)
{
    Say(text);
}

void TellUsageProblem(UsageProblem problem, const std::string& culprit)
{
    const char* text = problem == UnknownOption     ? TEXT_UNKNOWN_OPTION
                       : problem == ExtraArgument   ? TEXT_EXTRA_ARGUMENT
                       : problem == SplitIntoStream ? TEXT_SPLIT_INTO_STREAM
                       : problem == VideoMissing    ? TEXT_VIDEO_MISSING
                       : problem == EmptyName       ? TEXT_EMPTY_NAME
                                                    : TEXT_FILES_MISSING;
    // An empty name is shown as one: «».
    Report(culprit.empty() && problem != EmptyName ? nullptr : culprit.c_str(), text, 0);
    Hint(TEXT_SEE_HELP);
}

ExitCode TellOutputRefused(OutputVerdict verdict, int error, const char* videoPath)
{
    for (const Refusal& refusal : REFUSALS) {
        if (refusal.verdict == verdict) Report(videoPath, refusal.text, 0);
    }
    // The image is the first name of the command line: the output's name alone says which.
    if (verdict == OutputExists) Hint(TEXT_USE_FORCE);
    if (verdict == OutputIsTerminal) Hint(TEXT_OUTPUT_TERMINAL_HINT);
    // -f would not help a link that leads nowhere.
    if (verdict == OutputBrokenLink) Report(videoPath, TEXT_BROKEN_LINK, error);
    if (verdict == OutputFailed) Report(videoPath, TEXT_OUTPUT_OPEN_FAILED, error);
    return ExitOutputOpenFailed;
}

void TellForcedEnd(const char* keyName, const char* removedPath)
{
    std::string said = Opening(nullptr) + Filled(TEXT_ENDED_AT_ONCE, {{"key", keyName}});
    if (removedPath != nullptr) said += "\n" + Opening(removedPath) + TEXT_EMPTY_OUTPUT_REMOVED;
    Say(said);
}

ExitCode TellStoppedAtOpen(const char* path)
{
    Report(path, TEXT_STOPPED_BEFORE_VIDEO, 0);
    return StopExitCode();
}

ExitCode TellRunEnd(const Options& options, const RunEnd& end)
{
    const char* imagePath = options.imagePath.c_str();
    const char* videoPath = end.videoPath;
    const Ending& ending = EndingOf(end.result);
    if (end.result == VideoCopied) {
        TellUnreadable(imagePath, videoPath, *end.counts, options.videoOnly || options.split, options.split);
        // Unreadable blocks only before the video leave the output whole.
        return VideoDamaged(*end.counts) ? ExitSomeUnreadable : ExitVideoCopied;
    }
    std::string text = ending.text != nullptr          ? ending.text
                       : end.result == ImageEndedEarly ? EndedEarlyText(end)
                       : end.result == OutputTaken     ? TakenText(end)
                                                       : StoppedText(end);
    Report(ending.ofImage ? imagePath : videoPath, text.c_str(), ending.withReason ? end.error : 0);
    if (end.result == OutputTaken && end.copying) Hint(TEXT_VIDEO_IN_FORMER_FILE);
    // The stop's text says it where the stop came with nothing written.
    if (end.emptied && end.written == 0 && end.result != Stopped) {
        Report(videoPath, TEXT_EMPTIED_NOTHING_WRITTEN, 0);
    }
    TellUnreadable(imagePath, videoPath, *end.counts, options.videoOnly || options.split, options.split);
    if (end.triedRemoval) {
        ReportCreatedFile(videoPath, end.removal, end.removalError);
    } else if (!end.copying) {
        // A file or a disk that was there before; a pipe or a device has nothing to tell.
        if (end.outputIsFileOrDisk && end.result != OutputTaken) Report(videoPath, TEXT_OUTPUT_UNCHANGED, 0);
    } else if (!end.stoppedAfterCopy) {
        ReportKept(videoPath, end);
    }
    return end.result == Stopped ? StopExitCode() : ending.code;
}

std::string RecordingLine(const std::string& path, std::uint64_t bytes, bool lengthKnown, std::uint64_t ticks)
{
    std::string line = EscapedName(path) + " | " + FormatSize(bytes);
    if (!lengthKnown) return line;
    // Minutes and seconds, to the nearest second.
    std::uint64_t seconds = (ticks + 45000) / 90000;
    std::string secondsText = FormatCount(seconds % 60);
    if (secondsText.size() < 2) secondsText.insert(0, "0");
    return line + " | " + FormatCount(seconds / 60) + ":" + secondsText;
}

std::string LeftAloneLine(const std::string& path)
{
    return EscapedName(path) + " | " + TEXT_LEFT_ALONE;
}

std::string FormatCount(std::uint64_t count)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    std::string text;
    while (n > 0) text += digits[--n];
    return text;
}

std::string GroupedCount(std::uint64_t count)
{
    std::string digits = FormatCount(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, NBSP);
    return digits;
}

bool IsSingular(std::uint64_t count)
{
    return count % 10 == 1 && count % 100 != 11;
}

std::string Counted(std::uint64_t count, const char* one, const char* few, const char* many)
{
    const char* const forms[3] = {one, few, many};
    return GroupedCount(count) + NBSP + forms[FormFor(count)];
}

std::string CountOfBytes(std::uint64_t count)
{
    return Counted(count, "байт", "байта", "байт");
}

std::string FormatSize(std::uint64_t bytes)
{
    if (bytes < 1024) return FormatCount(bytes) + NBSP + TEXT_UNITS[0];
    int unit = 1;
    std::uint64_t unitBytes = 1024;
    while (unit < 4 && bytes / unitBytes >= 1024) {
        ++unit;
        unitBytes *= 1024;
    }
    std::uint64_t whole = bytes / unitBytes;
    std::uint64_t tenth = (bytes % unitBytes) * 10 / unitBytes;
    return FormatCount(whole) + "," + FormatCount(tenth) + NBSP + TEXT_UNITS[unit];
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text) {
        if (StartsCharacter(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::string EscapedName(const std::string& name, bool backslashSeparates)
{
    // A backslash of the name's own is doubled, so that the four characters
    // a, \, e, b (shown a\\eb) are told from a, ESC, b (shown a\eb). Where the
    // backslash is the path's separator (Windows), a name keeps it as it is
    // unless something else in it is escaped.
    std::string shown;
    bool escaped = false;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t c = 0;
        std::size_t length = Sequence(name, at, &c);
        if (length == 0) {
            shown += ByteEscape(static_cast<unsigned char>(name[at]));
            escaped = true;
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            shown += ByteEscape(static_cast<unsigned char>(c));
            escaped = true;
        } else if (IsLayoutControl(c)) {
            shown += CodePointEscape(c);
            escaped = true;
        } else if (c == '\\') {
            shown += "\\\\";
            escaped = escaped || !backslashSeparates;
        } else {
            shown.append(name, at, length);
        }
        at += length;
    }
    return escaped ? shown : name;
}

std::string EscapedName(const std::string& name)
{
    return EscapedName(name, std::strchr(PATH_SEPARATORS, '\\') != nullptr);
}
