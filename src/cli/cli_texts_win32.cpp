// The command line's texts that speak of Windows: its console, Ctrl+C and
// Ctrl+Break, its /f options, and sizes as Explorer shows them to a Russian user.
#include "cli_texts.h"

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это консоль: видео в неё не выводится. Направьте вывод в файл или в программу (> или |) "
    "или укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это консоль: образ из неё не читается. Подайте образ на вход из файла или программы (< или |) "
    "или укажите -f.";
const char TEXT_SKIP_BAD_NEEDS_FILE[] =
    "Параметр --skip-bad работает только с файлом: образ из канала нельзя перечитать с нужного места.";

const bool SLASH_OPTIONS = true;

const char* const TEXT_UNITS[5] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};

const std::vector<PlatformWord> PLATFORM_WORDS = {
    {"force_term", "-f, --force, /f"},
    {"quiet_term", "-q, --quiet, /q"},
    {"help_term", "-h, --help, /?"},
    {"version_term", "-V, --version, /V"},
    {"option_signs", "«-» или «/»"},
    {"slash_options",
     "Параметры, которые начинаются с «/», можно писать в любом регистре. Поэтому "
     "файл, имя которого начинается с «/», указывается как .\\имя или полным путём."},
    {"dash_file", ".\\-"},
    {"to_terminal", "в консоль"},
    {"from_terminal", "из консоли"},
    {"with_terminal", "консолью"},
    {"file_or_disk", "в файле"},
    {"by_loop_device", ""},
    {"stops",
     "Ctrl+C или Ctrl+Break останавливает копирование: в файле видео остаются целые "
     "блоки, записанные до остановки. Если программа ждёт данных от другой программы, "
     "повторное нажатие завершает её сразу."},
};

const std::vector<HelpSource> PLATFORM_STOP_CODES = {
    {"130", "остановлено клавишами Ctrl+C или Ctrl+Break"},
};
