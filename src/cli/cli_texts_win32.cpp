// The command line's texts that speak of Windows: its console, Ctrl+C and Ctrl+Break.
#include "cli_texts.h"

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это консоль: видео в неё не выводится. Направьте вывод в файл или программу (> или |) или укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это консоль: образ с неё не читается. Подайте образ на вход из файла или программы (< или |) или укажите -f.";

const bool SLASH_OPTIONS = true;

const HelpWord PLATFORM_HELP_WORDS[10] = {
    {"slash_options",
     "Параметры можно писать и как /f, /q, /h, /? и /V, в любом регистре; файл,\n"
     "имя которого начинается с «/», указывается как .\\имя или полным путём.\n"},
    {"option_signs", "«-» или «/»"},
    {"dash_file", ".\\-"},
    {"help_switches", "-h, --help, /?"},
    {"onto_terminal", "в консоль"},
    {"from_terminal", "из консоли"},
    {"with_terminal", "консолью"},
    {"through_loop_device", ""},
    {"stops",
     "Ctrl+C или Ctrl+Break останавливает копирование: в файле ВИДЕО остаются\n"
     "целые блоки, записанные до остановки. Если чтение или запись ждут\n"
     "другую программу, второе нажатие завершает программу сразу.\n"},
    {"stop_codes", "  130  копирование остановлено (Ctrl+C или Ctrl+Break)\n"},
};
