// The command line's texts that speak of a POSIX system: its terminal, its signals.
#include "cli_texts.h"

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это терминал: видео на него не выводится. Направьте вывод в файл или программу (> или |) или укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это терминал: образ с него не читается. Подайте образ на вход из файла или программы (< или |) или укажите -f.";

const bool SLASH_OPTIONS = false;

const HelpWord PLATFORM_HELP_WORDS[10] = {
    {"slash_options", ""},
    {"option_signs", "«-»"},
    {"dash_file", "./-"},
    {"help_switches", "-h, --help    "},
    {"onto_terminal", "на терминал"},
    {"from_terminal", "с терминала"},
    {"with_terminal", "терминалом"},
    {"through_loop_device", " (также через loop-устройство)"},
    {"stops",
     "Ctrl+C, а также сигналы SIGTERM и SIGHUP останавливают копирование, и тогда,\n"
     "когда чтение или запись ждут канал или терминал: в файле ВИДЕО остаются\n"
     "целые блоки, записанные до остановки. Затем программа завершается тем же\n"
     "сигналом, и оболочка прерывает цикл, в котором её запустили.\n"},
    {"stop_codes",
     "  129  копирование остановлено сигналом SIGHUP (закрыт терминал)\n"
     "  130  копирование остановлено (Ctrl+C, SIGINT)\n"
     "  143  копирование остановлено сигналом SIGTERM\n"},
};
