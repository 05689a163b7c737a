// The copier's file operations on POSIX descriptors.
#include "block_io.h"

#include <cerrno>
#include <unistd.h>

bool ReadBlock(BlockFile file, unsigned char* block, std::uint32_t capacity,
               std::uint32_t* delivered)
{
    *delivered = 0;
    ssize_t got;
    do {
        got = read(static_cast<int>(file), block, capacity);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    *delivered = static_cast<std::uint32_t>(got);
    return true;
}

bool WriteBlock(BlockFile file, const unsigned char* block, std::uint32_t count)
{
    ssize_t put;
    do {
        put = write(static_cast<int>(file), block, count);
    } while (put < 0 && errno == EINTR);
    return put == static_cast<ssize_t>(count);
}
