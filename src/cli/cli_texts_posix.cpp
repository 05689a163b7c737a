// The command line's texts that speak of a POSIX system: its terminal.
#include "cli_texts.h"

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это терминал: видео на него не выводится. Направьте вывод в файл или программу (> или |) или укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это терминал: образ с него не читается. Подайте образ на вход из файла или программы (< или |) или укажите -f.";
