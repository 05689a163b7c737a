// The messages on standard error and their texts, the words for counts,
// sizes and names in them, and what each end of a run says.
#include "report.h"

#include <cstring>

#include "console.h"
#include "stop.h"

const char CLI_NAME[] = "kelto-extract";

const char TEXT_SEE_HELP[] = "Подробнее: kelto-extract --help";
const char TEXT_IMAGE_OPEN_FAILED[] = "Ошибка открытия файла для чтения!";
const char TEXT_WRITE_FAILED[] = "Ошибка записи в файл!";
const char TEXT_FOLDER_NEEDS_IMAGE_NAME[] =
    "Это папка. Имя файла видео в ней берётся из имени образа, а у стандартного ввода и других "
    "потоков имени нет: укажите и имя файла видео.";
const char TEXT_NO_SUCH_FOLDER[] = "Такой папки нет.";
const char TEXT_NOT_A_FOLDER[] = "Это не папка.";
const char TEXT_ENDED_AT_ONCE[] = "Клавиши Ctrl+C (Ctrl+Break) нажаты повторно: программа завершена сразу.";
const char TEXT_ENDED_EMPTY_OUTPUT_REMOVED[] =
    "Клавиши Ctrl+C (Ctrl+Break) нажаты повторно: программа завершена сразу; пустой файл видео удалён.";

namespace {

const char TEXT_UNKNOWN_OPTION[] = "Неизвестный параметр.";
const char TEXT_EXTRA_ARGUMENT[] = "Лишний аргумент — укажите только образ и файл видео.";
const char TEXT_FILES_MISSING[] = "Укажите образ и файл видео.";
const char TEXT_SPLIT_INTO_STREAM[] =
    "С --split каждая запись пишется в свой файл: укажите вместо «-» имя файла видео или папку.";
const char TEXT_LEFT_ALONE[] = "файл от прежнего запуска, не изменён";
const char TEXT_OUTPUT_OPEN_FAILED[] = "Ошибка открытия файла для записи!";
const char TEXT_READ_FAILED[] = "Ошибка чтения файла!";
const char TEXT_NO_VIDEO_FOUND[] = "В образе не найдено видео!";
const char TEXT_OUTPUT_EXISTS[] = "Файл уже есть. Чтобы заменить его, укажите -f.";
const char TEXT_OUTPUT_IS_IMAGE[] = "Это сам образ";
const char TEXT_OUTPUT_MAYBE_IMAGE[] = "Возможно, это сам образ";
const char TEXT_CANNOT_TELL[] = "(система не даёт отличить эти файлы друг от друга)";
const char TEXT_BROKEN_LINK[] = "Это ссылка, которая не ведёт к файлу";
const char TEXT_NOTHING_CHANGED[] = "ничего не изменено.";
const char TEXT_EMPTY_OUTPUT_REMOVED[] = "Пустой файл видео удалён.";
const char TEXT_EMPTY_OUTPUT_NOT_REMOVED[] = "Пустой файл видео не удалось удалить";
const char TEXT_OUTPUT_CHANGED_MEANWHILE[] = "Файл не удалён: тем временем его изменила другая программа.";
const char TEXT_OUTPUT_UNCHANGED[] = "Файл не изменён.";
const char TEXT_BYTES_WRITTEN[] = "Записано:";
const char TEXT_IMAGE_ENDED_EARLY[] = "образ закончился раньше, чем следует из его размера";
const char TEXT_IMAGE_SHRANK[] = "образ стал короче, пока его читали";
const char TEXT_UNREADABLE_ONE[] = "Не прочитался";
const char TEXT_UNREADABLE_MANY[] = "Не прочиталось";
const char* const TEXT_BLOCK_FORMS[3] = {"блок", "блока", "блоков"};
const char TEXT_ZERO_IN_ITS_PLACE[] = "в файле видео на его месте нули.";
const char TEXT_ZEROS_IN_THEIR_PLACE[] = "в файле видео на их месте нули.";
const char TEXT_ZEROS_IN_PLACE_OF[] = "в файле видео на месте";  // "... 3 из них нули."
const char TEXT_OF_THEM[] = "из них";
const char TEXT_ZEROS[] = "нули";
const char TEXT_IT_STARTS_AT[] = "Он начинается с байта";
const char TEXT_THEY_START_AT[] = "Они начинаются с байтов";
const char TEXT_FIRST_START_AT[] = "Первые три из них начинаются с байтов";
static_assert(FIRST_UNREADABLE_KEPT == 3, "TEXT_FIRST_START_AT counts the places told");
const char TEXT_AND[] = "и";
const char TEXT_START_MAY_BE_LOST[] =
    "Блок перед началом видео не прочитался: возможно, видео начиналось с него, и этого блока в файле видео нет.";
const char TEXT_OUTPUT_BUSY[] =
    "В этот файл сейчас пишет другая программа (возможно, второй запуск kelto-extract). Ничего не изменено.";
const char TEXT_OUTPUT_TAKEN_MEANWHILE[] =
    "Пока шло копирование, другая программа заменила или удалила этот файл: видео записано в прежний "
    "файл, которого по этому пути больше нет.";
const char TEXT_STOPPED[] = "Копирование остановлено. В файле видео остались целые блоки, записанные до остановки.";
const char TEXT_STOPPED_BEFORE_VIDEO[] = "Поиск видео остановлен.";
const char TEXT_STOPPED_BEFORE_WRITING[] = "Копирование остановлено. В файл видео ничего не записано.";
const char TEXT_STOPPED_STREAM[] = "Копирование остановлено.";
const char TEXT_STOPPED_EMPTIED[] =
    "Копирование остановлено: прежний файл видео уже очищен, а нового видео в нём нет.";
const char TEXT_EMPTIED_NOTHING_WRITTEN[] = "Прежний файл видео очищен, а нового видео в нём нет.";
const char TEXT_STOPPED_AFTER_COPY[] = "Видео скопировано целиком, но программа остановлена.";
const char TEXT_OUTPUT_TAKEN_DURING_SEARCH[] =
    "Пока шёл поиск видео, другая программа заменила или удалила этот файл: видео в него не записано.";
const char TEXT_BYTES_HANDED_OVER[] = "Передано:";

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

// " (SYSTEM'S REASON)", nothing for 0.
std::string Reason(int systemError)
{
    return systemError == 0 ? std::string() : " (" + SystemErrorText(systemError) + ")";
}

// A message is written whole, in one write.
void Say(const std::string& message)
{
    PutText(StandardError, message + "\n");
}

// How much a run that ended early left in the output: written to a file or
// a disk, handed over to a pipe or a device (what it kept is not known).
void ReportKept(const char* videoPath, const RunEnd& end)
{
    bool file = end.written >= 0;
    std::uint64_t bytes = file ? static_cast<std::uint64_t>(end.written) : end.handedOver;
    std::string text = std::string(file ? TEXT_BYTES_WRITTEN : TEXT_BYTES_HANDED_OVER) + " " + CountOfBytes(bytes) + ".";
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

// How many blocks --skip-bad took as zeros, how much that is, and where the
// first ones were: "Не прочиталось 10 блоков (20,0 КиБ): в файле видео на их
// месте нули. Первые из них начинаются с байтов 204 800, 206 848, 208 896…"
// The zeros are named only as far as the output holds them: none before
// the video's start, none with --video-only, which leaves such blocks out,
// and none past where a stop or a failure ended the copy.
void TellUnreadable(const char* imagePath, const CopyCounts& counts, bool videoOnly)
{
    std::uint64_t blocks = counts.read.unreadableBlocks.load();
    if (blocks == 0) return;
    bool one = blocks == 1;
    std::uint64_t zeros = videoOnly ? 0 : counts.unreadableInVideo.load();
    std::string where = zeros == 0       ? std::string(".")
                        : zeros == blocks ? std::string(": ") + (one ? TEXT_ZERO_IN_ITS_PLACE : TEXT_ZEROS_IN_THEIR_PLACE)
                                          : std::string(": ") + TEXT_ZEROS_IN_PLACE_OF + " " + GroupedCount(zeros) + " " +
                                                TEXT_OF_THEM + " " + TEXT_ZEROS + ".";
    std::string text = std::string(IsSingular(blocks) ? TEXT_UNREADABLE_ONE : TEXT_UNREADABLE_MANY) + " " +
                       Counted(blocks, TEXT_BLOCK_FORMS[0], TEXT_BLOCK_FORMS[1], TEXT_BLOCK_FORMS[2]) + " (" +
                       FormatSize(counts.read.unreadableBytes.load()) + ")" + where + " " +
                       (one                               ? TEXT_IT_STARTS_AT
                        : blocks <= FIRST_UNREADABLE_KEPT ? TEXT_THEY_START_AT
                                                          : TEXT_FIRST_START_AT);
    std::uint64_t told = blocks < FIRST_UNREADABLE_KEPT ? blocks : FIRST_UNREADABLE_KEPT;
    for (std::uint64_t i = 0; i < told; ++i) {
        bool last = i + 1 == told;
        const char* before = i == 0 ? " " : last && blocks <= FIRST_UNREADABLE_KEPT ? " " : ", ";
        if (i > 0 && last && blocks <= FIRST_UNREADABLE_KEPT) text += std::string(" ") + TEXT_AND;
        text += before + GroupedCount(counts.read.firstUnreadable[i]);
    }
    text += blocks > FIRST_UNREADABLE_KEPT ? "…" : ".";
    if (counts.startMayBeUnread) text += std::string(" ") + TEXT_START_MAY_BE_LOST;
    Report(imagePath, text.c_str(), 0);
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
    return std::string(TEXT_READ_FAILED) + " (" + (shrank ? TEXT_IMAGE_SHRANK : TEXT_IMAGE_ENDED_EARLY) + ")";
}

// A stop, by how far the run had come. Only a file or a disk tells how much
// it holds; what a pipe or a socket took of its last piece is not known.
const char* StoppedText(const RunEnd& end)
{
    return end.stoppedAfterCopy            ? TEXT_STOPPED_AFTER_COPY
           : !end.copying                  ? TEXT_STOPPED_BEFORE_VIDEO
           : end.written == 0 && end.emptied ? TEXT_STOPPED_EMPTIED
           : end.written == 0              ? TEXT_STOPPED_BEFORE_WRITING
           : end.written < 0               ? TEXT_STOPPED_STREAM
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
};

}  // namespace

void Report(const char* path, const char* text, int systemError)
{
    Say(Opening(path) + text + Reason(systemError));
}

void TellUsageProblem(UsageProblem problem, const std::string& culprit)
{
    const char* text = problem == UnknownOption     ? TEXT_UNKNOWN_OPTION
                       : problem == ExtraArgument   ? TEXT_EXTRA_ARGUMENT
                       : problem == SplitIntoStream ? TEXT_SPLIT_INTO_STREAM
                                                    : TEXT_FILES_MISSING;
    Report(culprit.empty() ? nullptr : culprit.c_str(), text, 0);
    Report(nullptr, TEXT_SEE_HELP, 0);
}

ExitCode TellOutputRefused(OutputVerdict verdict, int error, const char* videoPath, const Options& options)
{
    for (const Refusal& refusal : REFUSALS) {
        if (refusal.verdict == verdict) {
            Report(videoPath, refusal.text, 0);
            return ExitOutputOpenFailed;
        }
    }
    if (verdict == OutputIsImage || verdict == OutputMaybeImage) {
        std::string text = std::string(verdict == OutputIsImage ? TEXT_OUTPUT_IS_IMAGE : TEXT_OUTPUT_MAYBE_IMAGE) +
                           " " + Quoted(options.imagePath.c_str()) +
                           (verdict == OutputMaybeImage ? std::string(" ") + TEXT_CANNOT_TELL : std::string()) +
                           "; " + TEXT_NOTHING_CHANGED;
        Say(Opening(videoPath) + text);
    } else if (verdict == OutputBrokenLink) {
        // No advice to use -f: it would not help.
        Say(Opening(videoPath) + TEXT_BROKEN_LINK + Reason(error) + "; " + TEXT_NOTHING_CHANGED);
    } else {
        Report(videoPath, TEXT_OUTPUT_OPEN_FAILED, error);
    }
    return ExitOutputOpenFailed;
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
        TellUnreadable(imagePath, *end.counts, options.videoOnly || options.split);
        // Unreadable blocks only before the video leave the output whole.
        return VideoDamaged(*end.counts) ? ExitSomeUnreadable : ExitVideoCopied;
    }
    std::string text = ending.text != nullptr          ? ending.text
                       : end.result == ImageEndedEarly ? EndedEarlyText(end)
                       : end.result == OutputTaken     ? TakenText(end)
                                                       : StoppedText(end);
    Report(ending.ofImage ? imagePath : videoPath, text.c_str(), ending.withReason ? end.error : 0);
    // The stop's text says it where the stop came with nothing written.
    if (end.emptied && end.written == 0 && end.result != Stopped) {
        Report(videoPath, TEXT_EMPTIED_NOTHING_WRITTEN, 0);
    }
    TellUnreadable(imagePath, *end.counts, options.videoOnly || options.split);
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
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
    return digits;
}

bool IsSingular(std::uint64_t count)
{
    return count % 10 == 1 && count % 100 != 11;
}

std::string Counted(std::uint64_t count, const char* one, const char* few, const char* many)
{
    // Russian: 1, 21, 101 take one form; 2 to 4, 22 to 24 another, but not 12 to 14; the rest a third.
    std::uint64_t last = count % 10;
    std::uint64_t tens = count % 100;
    const char* form = IsSingular(count) ? one : last >= 2 && last <= 4 && (tens < 12 || tens > 14) ? few : many;
    return GroupedCount(count) + " " + form;
}

std::string CountOfBytes(std::uint64_t count)
{
    return Counted(count, "байт", "байта", "байт");
}

std::string FormatSize(std::uint64_t bytes)
{
    if (bytes < 1024) return FormatCount(bytes) + " " + TEXT_UNITS[0];
    int unit = 1;
    std::uint64_t unitBytes = 1024;
    while (unit < 4 && bytes / unitBytes >= 1024) {
        ++unit;
        unitBytes *= 1024;
    }
    std::uint64_t whole = bytes / unitBytes;
    std::uint64_t tenth = (bytes % unitBytes) * 10 / unitBytes;
    return FormatCount(whole) + "," + FormatCount(tenth) + " " + TEXT_UNITS[unit];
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
