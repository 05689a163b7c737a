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

const char TEXT_OUTPUT_IS_TERMINAL[] =
    "Это терминал: видео на него не выводится. Направьте вывод в файл или другой программе (> или |) "
    "либо укажите -f.";
const char TEXT_IMAGE_IS_TERMINAL[] =
    "Это терминал: образ с него не читается. Передайте образ из файла или другой программы (< или |) "
    "либо укажите -f.";
const char TEXT_SKIP_BAD_NEEDS_FILE[] =
    "Параметр --skip-bad работает только с образом в файле или на диске: образ из канала нельзя "
    "перечитать с нужного места.";

const char* const TEXT_UNITS[5] = {"Б", "КиБ", "МиБ", "ГиБ", "ТиБ"};
