// The last platform error on POSIX: errno and strerror.
#include "system_error.h"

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
