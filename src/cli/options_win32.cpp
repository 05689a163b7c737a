// The help's words that speak of Windows: its console, Ctrl+C and Ctrl+Break, and its /f options.
#include "options.h"

const bool SLASH_OPTIONS = true;

const std::vector<PlatformWord> PLATFORM_WORDS = {
    {"force_term", "-f, --force, /f"},
    {"quiet_term", "-q, --quiet, /q"},
    {"help_term", "-h, --help, /h, /?"},
    {"version_term", "-V, --version, /V"},
    {"option_signs", "«-» или «/»"},
    {"slash_options",
     "Параметры можно писать и с «/» (/f, /q, /h, /?, /V), в любом регистре. "
     "Поэтому файл, имя которого начинается с «/», указывается как .\\имя или "
     "полным путём."},
    {"dash_file", ".\\-"},
    {"to_terminal", "в консоль"},
    {"from_terminal", "из консоли"},
    {"with_terminal", "консолью"},
    {"file_or_disk", "в файле"},
    {"manual", "справке Kelto, в разделе о командной строке"},
    {"stops",
     "Ctrl+C или Ctrl+Break останавливает копирование: в файле видео остаются только "
     "целые блоки. Если программа при этом ждёт данных от другой программы, "
     "повторное нажатие сразу завершает kelto-extract."},
};

const std::vector<HelpSource> PLATFORM_STOP_CODES = {
    {"130", "остановлено клавишами Ctrl+C или Ctrl+Break"},
};
