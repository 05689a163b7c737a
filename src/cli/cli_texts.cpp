// The command line's texts. Russian, like the window's.
#include "cli_texts.h"

#include <cstring>
#include <vector>

#include "block_copier.h"
#include "help_layout.h"
#include "progress_line.h"

// Holds the command line's wording and the functions that fit it to a platform and to a number.
// HelpText takes the HELP table and then the platform's stop codes, fills in the platform's words,
// leaves out paragraphs that turn out empty and has the rest laid out to the help's width. The
// counting functions build on each other: CountOfBytes supplies the word forms, Counted picks one
// with the help of IsSingular, and GroupedCount writes the digits. The other constants are whole
// messages or fragments of sentences, so their capitals, colons and full stops matter where they
// are joined.
const char CLI_NAME[] = "kelto-extract";

namespace {

// The help's width: every line fits a terminal or console of 80 columns.
const std::size_t HELP_WIDTH = 79;

// Each {name} in a text is the platform's own word (PLATFORM_WORDS).
std::string InPlatformWords(std::string text)
{
    // Words are filled in one after another in the table's order, so a word's text may itself hold
    // a placeholder only if that one comes later in the table. A {name} the table lacks stays in
    // the text as written.
    for (const PlatformWord& word : PLATFORM_WORDS) {
        std::string placeholder = std::string("{") + word.name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
            text.replace(at, placeholder.size(), word.text);
            // Steps past the inserted text; a word whose text contained its own placeholder would
            // otherwise be replaced forever.
            at += std::strlen(word.text);
        }
    }
    return text;
}

// A null term marks running text; any other term, even one that is only spaces and an option,
// makes an entry with a description beside it.
const char* const PARAGRAPH = nullptr;

// --help, for both platforms; the platform's words are filled in before the
// lines are wrapped.
const HelpSource HELP[] = {
    {PARAGRAPH, "Использование: kelto-extract [ПАРАМЕТРЫ] ОБРАЗ ВИДЕО"},
    {PARAGRAPH, ""},
    {PARAGRAPH,
     "Находит в ОБРАЗЕ диска DVD начало видео (первый блок из 2048 байт, который "
     "начинается байтами 00 00 01 BA) и копирует образ с этого блока до конца в "
     "ВИДЕО. Если ВИДЕО — папка, файл видео создаётся в ней под именем образа "
     "с расширением .vob. «-» вместо ОБРАЗА — стандартный ввод, вместо ВИДЕО — "
     "стандартный вывод; файл с именем «-» указывается как {dash_file}."},
    {PARAGRAPH, ""},
    {PARAGRAPH, "Параметры:"},
    {"{force_term}",
     "заменить файл видео, если он уже есть; разрешить вывод видео {to_terminal} и "
     "чтение образа {from_terminal}"},
    {"{quiet_term}", "не показывать ход копирования и итоговую строку"},
    {"    --skip-bad",
     "для поцарапанного диска: блок, который не читается и со второй попытки, "
     "заменить нулями и читать дальше; только для образа {file_or_disk}, не из "
     "канала. Если привод надолго зависает на плохом месте или одного прохода "
     "мало, сначала снимите с диска образ программой восстановления данных, "
     "которая много раз повторяет чтение и запоминает, что уже прочитано, а "
     "потом извлеките "
     "видео из этого образа"},
    {"    --video-only",
     "записать только блоки видео (пакеты MPEG-2), без служебных файлов диска и "
     "его файловой системы. Такой файл проигрыватели и видеоредакторы читают без "
     "лишних дорожек. Без этого параметра файл видео байт в байт совпадает с тем, "
     "что записывает окно Kelto"},
    {"{help_term}", "показать эту справку"},
    {"{version_term}", "показать версию программы"},
    {"--", "дальше только имена файлов, даже если они начинаются с {option_signs}"},
    {PARAGRAPH, ""},
    {PARAGRAPH, "{slash_options}"},
    {PARAGRAPH, ""},
    {PARAGRAPH,
     "Существующий файл видео не меняется, пока в образе не найдено видео. Пока "
     "программа пишет файл видео, второй её запуск с тем же файлом видео "
     "сразу завершится с кодом 4. Если поток ошибок связан с {with_terminal}, в нём "
     "показывается ход копирования, а в конце — итоговая строка; иначе выводится "
     "только итоговая строка."},
    {PARAGRAPH, ""},
    {PARAGRAPH, "{stops}"},
    {PARAGRAPH, ""},
    {PARAGRAPH, "Коды завершения:"},
    {"0", "видео скопировано"},
    {"1",
     "в образе не найдено видео (файл видео, созданный при этом запуске, удалён, "
     "а существовавший раньше не изменён)"},
    {"2", "ошибка в командной строке"},
    {"3",
     "образ не открылся; или вместо ОБРАЗА указан «-», стандартный ввод связан с "
     "{with_terminal}, а -f не указан"},
    {"4",
     "файл видео не открылся: он уже есть, а -f не указан; это сам образ{by_loop_device} "
     "или может им оказаться, а система не даёт это проверить; это ссылка, которая "
     "не ведёт к файлу; в него пишет другая программа; нет такой папки; вместо "
     "ВИДЕО указан «-», стандартный вывод связан с {with_terminal}, а -f не указан; "
     "или система не дала открыть файл (причина указана в сообщении)"},
    {"5", "ошибка чтения образа, в том числе если образ закончился раньше, чем следует из его размера"},
    {"6",
     "ошибка записи файла видео, в том числе если программа, которой передавалось "
     "видео, завершилась, не приняв его целиком, или файл видео заменила или "
     "удалила другая программа; или ошибка вывода этой справки или версии"},
    {"7", "видео скопировано с --skip-bad, но часть блоков не прочиталась: на их месте нули"},
};

}  // namespace

std::string HelpText()
{
    std::vector<HelpBlock> blocks;
    // Set while the paragraph just handled has been left out, so that the blank line behind it
    // goes too.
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
        // Tells two kinds of empty text apart. A source of "" is a blank line that is wanted and
        // stays; a source such as "{slash_options}" that becomes empty once filled in is a
        // paragraph this platform lacks. In that case the flag is set, the paragraph is skipped
        // here, and the "" after it is skipped by the test above, which clears the flag.
        dropBlank = paragraph && source.text[0] != '\0' && text.empty();
        if (dropBlank) return;
        // The term is null for a paragraph and must not reach InPlatformWords, which would build a
        // std::string from it.
        blocks.push_back({!paragraph, paragraph ? "" : InPlatformWords(source.term), text});
    };
    for (const HelpSource& source : HELP) add(source);
    // These continue the list of exit codes that ends HELP, so that list has to stay last in the
    // table.
    for (const HelpSource& source : PLATFORM_STOP_CODES) add(source);
    return LayOutHelp(blocks, HELP_WIDTH);
}

std::string GroupedCount(std::uint64_t count)
{
    std::string digits = FormatCount(count);
    // Works from the right, so an insertion never shifts a position still to come: 1234567 is
    // split at 4, then at 1, giving 1 234 567. Three digits or fewer are left alone.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
    return digits;
}

bool IsSingular(std::uint64_t count)
{
    // 1, 21 and 101 pass; 11 and 111 end in 1 as well, but the second test rules them out.
    return count % 10 == 1 && count % 100 != 11;
}

std::string Counted(std::uint64_t count, const char* one, const char* few, const char* many)
{
    // Russian: 1, 21, 101 take one form; 2 to 4, 22 to 24 another, but not 12 to 14; the rest a third.
    std::uint64_t last = count % 10;
    // The last two digits, not the tens digit alone: 112 gives 12 and so falls among the
    // exceptions, while 122 gives 22 and doesn't.
    std::uint64_t tens = count % 100;
    // The singular is tested first, then the few form, and whatever remains takes the last: 3 and
    // 34 get few, while 0, 5, 11 and 13 get many.
    const char* form = IsSingular(count) ? one : last >= 2 && last <= 4 && (tens < 12 || tens > 14) ? few : many;
    return GroupedCount(count) + " " + form;
}

std::string CountOfBytes(std::uint64_t count)
{
    // The first and third forms are the same word here; only counts such as 2, 3 or 24 take the
    // other one.
    return Counted(count, "байт", "байта", "байт");
}

const char TEXT_LICENCE[] =
    "Лицензия MIT: <https://opensource.org/licenses/MIT>.\n"
    "Это свободная программа: её можно изменять и распространять.\n"
    "Программа предоставляется без гарантий в той мере, в какой это допускает закон.\n";
// Opens with a line break to stand apart from what the console already shows, and ends with one,
// unlike the one-line messages below.
const char TEXT_OWN_CONSOLE[] =
    "\nЭто kelto-extract.exe — программа для командной строки. Откройте окно\n"
    "командной строки и запустите её, указав образ и файл видео (подробнее:\n"
    "kelto-extract.exe /?). Программа с окном — kelto.exe.\n"
    "Нажмите любую клавишу, чтобы закрыть это окно.\n";
const char TEXT_SEE_HELP[] = "Подробнее: kelto-extract --help";
const char TEXT_UNKNOWN_OPTION[] = "Неизвестный параметр.";
const char TEXT_EXTRA_ARGUMENT[] = "Лишний аргумент — укажите только образ и файл видео.";
const char TEXT_FILES_MISSING[] = "Укажите образ и файл видео.";
const char TEXT_OUTPUT_EXISTS[] = "Файл уже есть. Чтобы заменить его, укажите -f.";
// No full stop here or in the next text: the sentence can go on, for instance with a remark in
// brackets or a lower-case ending.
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
// The verb agrees with the count: this one goes with numbers for which IsSingular holds, such as
// 21, the next with the others.
const char TEXT_UNREADABLE_ONE[] = "Не прочитался";
const char TEXT_UNREADABLE_MANY[] = "Не прочиталось";
// In the order Counted takes its forms: one, few, many.
const char* const TEXT_BLOCK_FORMS[3] = {"блок", "блока", "блоков"};
const char TEXT_ZERO_IN_ITS_PLACE[] = "в файле видео на его месте нули.";
const char TEXT_ZEROS_IN_THEIR_PLACE[] = "в файле видео на их месте нули.";
const char TEXT_IT_STARTS_AT[] = "Он начинается с байта";
const char TEXT_THEY_START_AT[] = "Они начинаются с байтов";
// The number three is spelt out in the Russian, so the wording has to change together with
// FIRST_UNREADABLE_KEPT; the assertion below stops the build otherwise.
const char TEXT_FIRST_START_AT[] = "Первые три из них начинаются с байтов";
static_assert(FIRST_UNREADABLE_KEPT == 3, "TEXT_FIRST_START_AT counts the places told");
const char TEXT_AND[] = "и";
const char TEXT_UNREADABLE_SHORT[] = "нечитаемых блоков:";
const char TEXT_OUTPUT_BUSY[] =
    "В этот файл сейчас пишет другая программа (возможно, второй запуск kelto-extract). Ничего не изменено.";
const char TEXT_OUTPUT_TAKEN_MEANWHILE[] =
    "Пока шло копирование, другая программа заменила или удалила этот файл: видео записано в прежний "
    "файл, которого по этому пути больше нет.";
const char TEXT_FOLDER_NEEDS_IMAGE_NAME[] =
    "Это папка. Имя файла видео в ней берётся из имени образа, а у стандартного ввода имени нет: "
    "укажите и имя файла видео.";
const char TEXT_NO_SUCH_FOLDER[] = "Такой папки нет.";
const char TEXT_STOPPED[] = "Копирование остановлено. В файле видео остались целые блоки, записанные до остановки.";
const char TEXT_STOPPED_BEFORE_VIDEO[] = "Поиск видео остановлен.";
const char TEXT_STOPPED_BEFORE_WRITING[] = "Копирование остановлено. В файл видео ничего не записано.";
const char TEXT_STOPPED_STREAM[] = "Копирование остановлено.";
const char TEXT_ENDED_AT_ONCE[] = "Клавиши Ctrl+C (Ctrl+Break) нажаты повторно: программа завершена сразу.";
const char TEXT_ENDED_EMPTY_OUTPUT_REMOVED[] =
    "Клавиши Ctrl+C (Ctrl+Break) нажаты повторно: программа завершена сразу; пустой файл видео удалён.";

// From here on, lower-case fragments for a line put together from words and figures; they carry no
// spaces of their own.
const char TEXT_SEARCHING[] = "поиск видео";
const char TEXT_READ[] = "прочитано";
const char TEXT_OUT_OF[] = "из";
const char TEXT_COPIED[] = "скопировано";
const char TEXT_LEFT_OUT[] = "пропущено";
const char TEXT_TIME_LEFT[] = "осталось";
const char TEXT_TIME_TAKEN[] = "прошло";
// Begins with the slash so that it can follow a unit directly.
const char TEXT_PER_SECOND[] = "/с";
