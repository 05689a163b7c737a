// The system's reason on POSIX (errno and strerror), and the messages' words
// that speak of a POSIX system: its terminal, its disks, and sizes as GNU
// tools give them.
#include "report.h"

#include <cerrno>
#include <cstring>

void ClearSystemError()
{
    errno = 0;
}

int LastSystemError()
{
    return errno;
}

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

const char TEXT_SEE_HELP[] = "Подробнее: kelto-extract --help";
const char TEXT_OUTPUT_IS_TERMINAL[] = "это терминал: видео на него не выводится";
const char TEXT_OUTPUT_TERMINAL_HINT[] =
    "Перенаправьте вывод в файл (> файл) или в канал (| программа) либо укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] = "это терминал: образ с него не читается";
const char TEXT_IMAGE_TERMINAL_HINT[] =
    "Подайте образ из файла (< файл) или из канала (программа |) либо укажите -f.";
const char TEXT_SKIP_BAD_NEEDS_FILE[] = "с --skip-bad образ читается только из файла или с диска";

const char* const TEXT_UNITS[5] = {"Б", "КиБ", "МиБ", "ГиБ", "ТиБ"};
