// Reading the command line into Options, the names it gives, and the help
// and version texts laid out for a terminal.
#include "options.h"

#include <cstring>

#include "kelto_version.h"
#include "report.h"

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
    else if (arg == "--split") options->split = true;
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

// The help's width: every line fits a terminal or console of 80 columns.
const std::size_t HELP_WIDTH = 79;

// Each {name} in a text is the platform's own word (PLATFORM_WORDS).
std::string InPlatformWords(std::string text)
{
    for (const PlatformWord& word : PLATFORM_WORDS) {
        std::string placeholder = std::string("{") + word.name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
            text.replace(at, placeholder.size(), word.text);
            at += std::strlen(word.text);
        }
    }
    return text;
}

const char* const PARAGRAPH = nullptr;

// --help, for both platforms; the platform's words are filled in before the
// lines are wrapped.
const HelpSource HELP[] = {
    {PARAGRAPH, "Использование: kelto-extract [ПАРАМЕТРЫ] ОБРАЗ ВИДЕО"},
    {PARAGRAPH, ""},
    {PARAGRAPH,
     "Находит начало видео в образе диска DVD (первый блок из 2048\u00a0байт, "
     "который начинается байтами 00\u00a000\u00a001\u00a0BA) и копирует образ с этого "
     "блока до конца в файл видео. ОБРАЗ — файл образа, ВИДЕО — файл видео или "
     "папка: в папке файл видео получает имя образа с расширением .vob. «-» "
     "вместо ОБРАЗА — стандартный ввод, вместо ВИДЕО — стандартный вывод; файл "
     "с именем «-» указывается как {dash_file}."},
    {PARAGRAPH, ""},
    {PARAGRAPH, "Параметры:"},
    {"{force_term}",
     "заменить файл видео, если он уже есть; разрешить вывод видео {to_terminal} и "
     "чтение образа {from_terminal}"},
    {"{quiet_term}", "не показывать ход копирования и итоговую строку"},
    {"    --skip-bad",
     "заменить нечитаемые блоки нулями и читать дальше (только образ {file_or_disk}; "
     "подробнее — в {manual})"},
    {"    --video-only",
     "записать только блоки видео (пакеты MPEG-2), без служебных файлов диска и "
     "его файловой системы: такой файл проигрыватели и видеоредакторы читают без "
     "лишних дорожек. Без этого параметра файл видео байт в байт совпадает с тем, "
     "что записывает окно Kelto"},
    {"    --split",
     "каждую запись с диска видеокамеры — в отдельный файл, как с --video-only; "
     "меню диска пропускаются. Имена файлов — по ВИДЕО с номером записи: "
     "video.vob даёт video-01.vob, video-02.vob и так далее"},
    {"{help_term}", "показать эту справку"},
    {"{version_term}", "показать версию программы"},
    {"--", "дальше только имена файлов, даже если они начинаются с {option_signs}"},
    {PARAGRAPH, ""},
    {PARAGRAPH, "{slash_options}"},
    {PARAGRAPH, ""},
    {PARAGRAPH,
     "Существующий файл видео перезаписывается, только когда в образе найдено "
     "видео. Пока один запуск пишет файл видео, второй с тем же файлом сразу "
     "завершается с кодом 4. Если поток ошибок связан с {with_terminal}, в нём "
     "показывается ход копирования, а в конце — итоговая строка; иначе только "
     "итоговая строка."},
    {PARAGRAPH, ""},
    {PARAGRAPH, "{stops}"},
    {PARAGRAPH, ""},
    {PARAGRAPH, "Коды завершения:"},
    {"0", "видео скопировано"},
    {"1", "в образе не найдено видео; файл видео не изменён (созданный этим запуском удалён)"},
    {"2", "ошибка в командной строке"},
    {"3", "не удалось открыть образ"},
    {"4",
     "не удалось открыть файл видео или он не годится: уже есть (без -f), это сам "
     "образ, в него пишет другая программа; причина — в сообщении"},
    {"5", "ошибка чтения образа, в том числе когда образ кончился раньше своего размера "
          "или пропал привод либо сетевая папка с ним"},
    {"6", "ошибка записи файла видео или вывода справки"},
    {"7",
     "с --skip-bad видео скопировано, но часть его блоков не прочиталась: на их месте "
     "нули (с --video-only и --split их в файлах нет)"},
};


const char TEXT_LICENCE[] =
    "Лицензия MIT: <https://opensource.org/licenses/MIT>.\n"
    "Это свободная программа: её можно изменять и распространять.\n"
    "Программа предоставляется без гарантий в той мере, в какой это допускает закон.\n";

const std::size_t TERM_INDENT = 2;
const std::size_t COLUMN_GAP = 2;

const char DASH[] = "—";

// The units that a line may be broken between: words, with a word of one
// letter ("в", "с", "и") kept with the word after it and a dash with the word
// before it, as Russian is set, so that no line ends with a hanging "в" or
// begins with a dash.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    bool glueNext = false;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) {
            std::string word = line.substr(at, end - at);
            bool dash = word == DASH;
            if (!words.empty() && (glueNext || dash)) {
                words.back() += " " + word;
            } else {
                words.push_back(word);
            }
            glueNext = !dash && CharacterCount(word) == 1 && static_cast<unsigned char>(word[0]) >= 0x80;
        }
        at = end + 1;
    }
    return words;
}

// `text` wrapped into lines of at most `width` characters, each of its own
// lines begun afresh; a word longer than the width stands on a line alone.
std::vector<std::string> Wrap(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (const std::string& word : Words(text.substr(at, end - at))) {
            if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

void LayOutTable(const std::vector<HelpBlock>& blocks, std::size_t first, std::size_t last, std::size_t width,
                 std::string* out)
{
    std::size_t termWidth = 0;
    for (std::size_t i = first; i < last; ++i) {
        std::size_t length = CharacterCount(blocks[i].term);
        if (length > termWidth) termWidth = length;
    }
    std::size_t column = TERM_INDENT + termWidth + COLUMN_GAP;
    std::string indent(column, ' ');
    for (std::size_t i = first; i < last; ++i) {
        std::string term = std::string(TERM_INDENT, ' ') + blocks[i].term;
        term += std::string(column - CharacterCount(term), ' ');
        std::vector<std::string> lines = Wrap(blocks[i].text, width - column);
        for (std::size_t n = 0; n < lines.size(); ++n) *out += (n == 0 ? term : indent) + lines[n] + "\n";
    }
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

UsageProblem ParseOptions(const std::vector<std::string>& args, Options* options, std::string* culprit)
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
    culprit->clear();
    // Help and version need no paths, and win over any mistake on the line.
    if (options->help || options->version) return NoUsageProblem;
    if (!unknown.empty()) {
        *culprit = unknown;
        return UnknownOption;
    }
    if (paths.size() > 2) {
        *culprit = paths[2];
        return ExtraArgument;
    }
    if (paths.empty()) return FilesMissing;
    if (paths.size() < 2) return VideoMissing;
    if (paths[0].empty() || paths[1].empty()) return EmptyName;
    // Several files cannot all be standard output.
    if (options->split && IsStandardStream(paths[1])) {
        *culprit = paths[1];
        return SplitIntoStream;
    }
    options->imagePath = paths[0];
    options->videoPath = paths[1];
    return NoUsageProblem;
}

bool IsStandardStream(const std::string& path)
{
    return path == "-";
}

bool NamesADescriptor(const std::string& path)
{
    if (path == "/dev/stdin") return true;
    // A folder of descriptors, then a number alone.
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || !AllDigits(path.substr(slash + 1))) return false;
    std::string folder = path.substr(0, slash);
    if (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd") return true;
    // /proc/PID/fd, /proc/PID/task/TID/fd.
    const std::string proc = "/proc/";
    const std::string fd = "/fd";
    if (folder.size() <= proc.size() + fd.size() || folder.compare(0, proc.size(), proc) != 0 ||
        folder.compare(folder.size() - fd.size(), fd.size(), fd) != 0) {
        return false;
    }
    std::string process = folder.substr(proc.size(), folder.size() - proc.size() - fd.size());
    std::size_t task = process.find("/task/");
    if (task == std::string::npos) return AllDigits(process);
    return AllDigits(process.substr(0, task)) && AllDigits(process.substr(task + 6));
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

namespace {

// Where the last path component begins, and where its extension does: the
// last dot of the component, but not its first character (".hidden");
// the component's end where it has none.
void SplitName(const std::string& path, const char* separators, std::size_t* nameAt, std::size_t* extensionAt)
{
    std::size_t slash = path.find_last_of(separators);
    *nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    *extensionAt = dot != std::string::npos && dot > *nameAt ? dot : path.size();
}

}  // namespace

std::string RecordingPath(const std::string& videoPath, unsigned number, const char* separators)
{
    std::size_t nameAt = 0;
    std::size_t extensionAt = 0;
    SplitName(videoPath, separators, &nameAt, &extensionAt);
    std::string digits = FormatCount(number);
    if (digits.size() < 2) digits.insert(0, "0");
    return videoPath.substr(0, extensionAt) + "-" + digits + videoPath.substr(extensionAt);
}

std::string FolderOf(const std::string& videoPath, const char* separators)
{
    std::size_t nameAt = 0;
    std::size_t extensionAt = 0;
    SplitName(videoPath, separators, &nameAt, &extensionAt);
    return videoPath.substr(0, nameAt);
}

bool IsRecordingName(const std::string& fileName, const std::string& videoPath, const char* separators,
                     bool caseless)
{
    std::size_t nameAt = 0;
    std::size_t extensionAt = 0;
    SplitName(videoPath, separators, &nameAt, &extensionAt);
    std::string stem = videoPath.substr(nameAt, extensionAt - nameAt) + "-";
    std::string extension = videoPath.substr(extensionAt);
    if (fileName.size() < stem.size() + 2 + extension.size()) return false;
    auto same = [caseless](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i];
            char y = b[i];
            if (caseless && x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (caseless && y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        return true;
    };
    if (!same(fileName.substr(0, stem.size()), stem)) return false;
    if (!same(fileName.substr(fileName.size() - extension.size()), extension)) return false;
    std::string digits = fileName.substr(stem.size(), fileName.size() - stem.size() - extension.size());
    // Two digits or more, and no number written longer than it needs: "01", "100", not "001".
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return digits.size() == 2 || digits[0] != '0';
}

std::string HelpText()
{
    std::vector<HelpBlock> blocks;
    bool dropBlank = false;
    auto add = [&](const HelpSource& source) {
        std::string text = InPlatformWords(source.text);
        bool paragraph = source.term == PARAGRAPH;
        // Where a platform has nothing to say, the help says nothing: no
        // paragraph, and no blank line after it.
        if (dropBlank && paragraph && text.empty()) {
            dropBlank = false;
            return;
        }
        dropBlank = paragraph && source.text[0] != '\0' && text.empty();
        if (dropBlank) return;
        blocks.push_back({!paragraph, paragraph ? "" : InPlatformWords(source.term), text});
    };
    for (const HelpSource& source : HELP) add(source);
    for (const HelpSource& source : PLATFORM_STOP_CODES) add(source);
    return LayOutHelp(blocks, HELP_WIDTH);
}

std::string VersionText()
{
    return std::string(CLI_NAME) + " " PROGRAM_VERSION "\n" PROGRAM_COPYRIGHT "\n" + TEXT_LICENCE;
}

std::string LayOutHelp(const std::vector<HelpBlock>& blocks, std::size_t width)
{
    std::string out;
    for (std::size_t i = 0; i < blocks.size();) {
        if (blocks[i].entry) {
            std::size_t last = i;
            while (last < blocks.size() && blocks[last].entry) ++last;
            LayOutTable(blocks, i, last, width, &out);
            i = last;
            continue;
        }
        if (blocks[i].text.empty()) {
            out += "\n";
        } else {
            for (const std::string& line : Wrap(blocks[i].text, width)) out += line + "\n";
        }
        ++i;
    }
    return out;
}
