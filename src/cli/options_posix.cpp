// The help's words that speak of a POSIX system: its terminal, its signals, its disks and loop devices.
#include "options.h"

const bool SLASH_OPTIONS = false;

const std::vector<PlatformWord> PLATFORM_WORDS = {
    {"force_term", "-f, --force"},
    {"quiet_term", "-q, --quiet"},
    {"help_term", "-h, --help"},
    {"version_term", "-V, --version"},
    {"option_signs", "«-»"},
    {"slash_options", ""},
    {"dash_file", "./-"},
    {"to_terminal", "на терминал"},
    {"from_terminal", "с терминала"},
    {"with_terminal", "терминалом"},
    {"file_or_disk", "в файле или на диске"},
    {"manual", "руководстве: man\u00a0kelto-extract"},
    {"stops",
     "Ctrl+C, SIGTERM и SIGHUP останавливают копирование, даже если программа ждёт "
     "данных из канала или терминала. В файле видео остаются только целые блоки, а "
     "программа завершается тем же сигналом, так что оболочка прерывает и цикл, в "
     "котором её запустили."},
};

const std::vector<HelpSource> PLATFORM_STOP_CODES = {
    {"129", "остановлено сигналом SIGHUP (закрылся терминал)"},
    {"130", "остановлено клавишами Ctrl+C (сигнал SIGINT)"},
    {"143", "остановлено сигналом SIGTERM"},
};
