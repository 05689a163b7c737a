// The command line's texts that speak of Windows: its console.
#include "cli_texts.h"

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это консоль: видео в неё не выводится. Направьте вывод в файл или программу (> или |) или укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это консоль: образ с неё не читается. Подайте образ на вход из файла или программы (< или |) или укажите -f.";
