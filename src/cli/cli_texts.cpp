// The command line's texts. Russian, like the window's.
#include "cli_texts.h"

#include <cstring>

const char CLI_NAME[] = "kelto-extract";

// --help, one text for both platforms; each {name} is a word of the
// platform's own (cli_texts_posix.cpp, cli_texts_win32.cpp).
const char HELP_TEMPLATE[] =
    "Использование: kelto-extract [-f] [-q] ОБРАЗ ВИДЕО\n"
    "\n"
    "Находит в образе диска начало видео (первый блок из 2048 байт, который\n"
    "начинается с 00 00 01 BA) и копирует образ с этого блока до конца в файл ВИДЕО.\n"
    "«-» вместо ОБРАЗА означает стандартный ввод, вместо ВИДЕО — стандартный\n"
    "вывод; файл с именем «-» указывается как {dash_file}\n"
    "\n"
    "  -f, --force    заменить файл ВИДЕО (или диск), если он уже существует;\n"
    "                 также вывести видео {onto_terminal}, прочитать образ {from_terminal}\n"
    "  -q, --quiet    не показывать ход копирования\n"
    "      --skip-bad блок, который не читается и со второй попытки, записать\n"
    "                 нулями и читать дальше: для поцарапанного диска. Только для\n"
    "                 файла или диска. Если привод зависает на плохом месте или\n"
    "                 диск повреждён сильнее, сначала снимите образ программой\n"
    "                 восстановления данных, которая повторяет чтение и ведёт\n"
    "                 карту прочитанного, а затем извлеките видео из образа\n"
    "      --video-only\n"
    "                 записать только блоки видео (пакеты MPEG-2): чистый файл,\n"
    "                 который проигрыватели и редакторы читают без лишнего потока.\n"
    "                 Годится для DVD, где всё видео — целые пакеты. Без этого\n"
    "                 параметра файл ВИДЕО байт в байт тот же, что даёт окно Kelto\n"
    "  {help_switches} показать эту справку\n"
    "  -V, --version  показать версию программы\n"
    "  --             всё, что дальше, — имена файлов, даже если начинаются с {option_signs}\n"
    "{slash_options}"
    "\n"
    "Если ВИДЕО — папка, видео записывается в неё под именем образа с расширением\n"
    ".vob. Существующий файл ВИДЕО не меняется, пока в образе не найдено видео,\n"
    "и пока программа пишет его, другой её запуск его не откроет.\n"
    "Ход копирования выводится в поток ошибок, пока он связан с {with_terminal};\n"
    "иначе в конце выводится одна итоговая строка.\n"
    "{stops}"
    "\n"
    "Коды завершения:\n"
    "    0  видео скопировано\n"
    "    1  в образе не найдено видео (созданный пустой файл ВИДЕО удалён,\n"
    "       существовавший не изменён)\n"
    "    2  ошибка в командной строке\n"
    "    3  не удалось открыть образ, или «-» читал бы его {from_terminal} (нет -f)\n"
    "    4  не удалось открыть файл ВИДЕО: ошибка, файл уже есть (нет -f),\n"
    "       это сам образ{through_loop_device} или, возможно, он (система\n"
    "       не даёт их различить), ссылка, которая не ведёт к файлу,\n"
    "       или «-» вывел бы видео {onto_terminal} (нет -f)\n"
    "    5  ошибка чтения образа\n"
    "    6  ошибка записи в файл ВИДЕО (или справки в стандартный вывод),\n"
    "       также в канал, читатель которого завершился\n"
    "    7  видео скопировано, но часть блоков не прочиталась (--skip-bad):\n"
    "       на их месте нули\n"
    "{stop_codes}";

std::string HelpText()
{
    std::string text = HELP_TEMPLATE;
    for (const HelpWord& word : PLATFORM_HELP_WORDS) {
        std::string placeholder = std::string("{") + word.name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
            text.replace(at, placeholder.size(), word.text);
            at += std::strlen(word.text);
        }
    }
    return text;
}

const char TEXT_LICENCE[] =
    "Лицензия MIT: <https://opensource.org/licenses/MIT>.\n"
    "Это свободная программа: её можно изменять и распространять.\n"
    "Никаких гарантий в той мере, в какой это допускает закон.\n";
const char TEXT_OWN_CONSOLE[] =
    "\nЭто kelto-extract.exe, программа для командной строки: её запускают\n"
    "в окне командной строки, указав образ и файл видео (как — покажет\n"
    "kelto-extract.exe /?). Программа с окном — kelto.exe.\n"
    "Нажмите любую клавишу, чтобы закрыть это окно.\n";
const char TEXT_SEE_HELP[] = "Подробнее: kelto-extract --help";
const char TEXT_UNKNOWN_OPTION[] = "Неизвестный параметр.";
const char TEXT_EXTRA_ARGUMENT[] = "Лишний аргумент: нужны только образ и файл видео.";
const char TEXT_OUTPUT_EXISTS[] = "Файл уже существует; чтобы заменить его, укажите -f (--force).";
const char TEXT_OUTPUT_IS_IMAGE[] = "Это сам образ";
const char TEXT_OUTPUT_MAYBE_IMAGE[] = "Возможно, это сам образ";
const char TEXT_CANNOT_TELL[] = "(система не даёт их различить)";
const char TEXT_BROKEN_LINK[] = "Это ссылка, которая не ведёт к файлу";
const char TEXT_NOTHING_CHANGED[] = "ничего не изменено.";
const char TEXT_EMPTY_OUTPUT_REMOVED[] = "Пустой файл видео удалён.";
const char TEXT_EMPTY_OUTPUT_NOT_REMOVED[] = "Пустой файл видео не удалось удалить";
const char TEXT_OUTPUT_CHANGED_MEANWHILE[] = "Файл не удалён: за это время его изменила другая программа.";
const char TEXT_OUTPUT_UNCHANGED[] = "Файл не изменён.";
const char TEXT_BYTES_WRITTEN[] = "Записано в файл, байт:";
const char TEXT_IMAGE_ENDED_EARLY[] = "образ закончился раньше, чем указывает его размер";
const char TEXT_IMAGE_SHRANK[] = "образ стал короче, пока его читали";
const char TEXT_SKIP_BAD_NEEDS_FILE[] =
    "С --skip-bad образ перечитывается с нужного места, а это возможно только в файле или на диске.";
const char TEXT_UNREADABLE_BLOCKS[] = "Не удалось прочитать блоков:";
const char TEXT_ZEROS_IN_THEIR_PLACE[] = "в файле видео на их месте нули;";
const char TEXT_UNREADABLE_AT[] = "он начинается с байта";
const char TEXT_FIRST_UNREADABLE_AT[] = "первые начинаются с байтов";
const char TEXT_UNREADABLE_SHORT[] = "нечитаемых блоков:";
const char TEXT_OUTPUT_BUSY[] =
    "Файл сейчас пишет другая программа (может быть, другой запуск kelto-extract); ничего не изменено.";
const char TEXT_OUTPUT_TAKEN_MEANWHILE[] =
    "Пока шло копирование, другая программа заменила или удалила этот файл: видео записано в прежний "
    "файл, которого по этому пути больше нет.";
const char TEXT_FOLDER_NEEDS_IMAGE_NAME[] =
    "Это папка, а имя файла видео в ней берётся из имени образа; у стандартного ввода имени нет, "
    "укажите файл ВИДЕО полностью.";
const char TEXT_NO_SUCH_FOLDER[] = "Такой папки нет.";
const char TEXT_STOPPED[] = "Копирование остановлено; в файле остались целые блоки, записанные до остановки.";
const char TEXT_STOPPED_BEFORE_VIDEO[] = "Копирование остановлено: видео ещё не найдено.";
const char TEXT_STOPPED_BEFORE_WRITING[] = "Копирование остановлено до первой записи в файл.";
const char TEXT_STOPPED_STREAM[] = "Копирование остановлено.";
const char TEXT_ENDED_AT_ONCE[] = "Программа завершена повторным Ctrl+C.";
const char TEXT_ENDED_EMPTY_OUTPUT_REMOVED[] = "Программа завершена повторным Ctrl+C; пустой файл видео удалён.";

const char TEXT_SEARCHING[] = "поиск видео";
const char TEXT_READ[] = "прочитано";
const char TEXT_OUT_OF[] = "из";
const char TEXT_COPIED[] = "скопировано";
const char TEXT_LEFT_OUT[] = "пропущено";
const char TEXT_TIME_LEFT[] = "осталось";
const char TEXT_TIME_TAKEN[] = "прошло";
const char TEXT_PER_SECOND[] = "/с";
const char* const TEXT_UNITS[5] = {"Б", "КиБ", "МиБ", "ГиБ", "ТиБ"};
