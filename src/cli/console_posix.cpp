// The standard streams on POSIX. The program's texts are UTF-8 and are written
// as they are, whatever the locale: terminals are UTF-8 nearly everywhere.
#include "console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "block_io.h"
#include "closed_descriptors_posix.h"

namespace {

bool PutBytes(Stream stream, const char* bytes)
{
    int fd = stream == StandardOutput ? STDOUT_FILENO : STDERR_FILENO;
    // Written to the placeholder, the text would reach nobody and seem to succeed.
    if (WasLeftClosed(fd)) {
        errno = EBADF;
        return false;
    }
    return WriteBlock(fd, reinterpret_cast<const unsigned char*>(bytes),
                      static_cast<std::uint32_t>(std::strlen(bytes)));
}

}  // namespace

bool PutLiteral(Stream stream, const char* literal)
{
    return PutBytes(stream, literal);
}

bool PutRuntimeText(Stream stream, const char* text)
{
    return PutBytes(stream, text);
}

bool IsTerminal(Stream stream)
{
    return isatty(stream == StandardOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::size_t CharacterCount(const char* literal)
{
    // Every UTF-8 character has exactly one byte that is not a continuation byte.
    std::size_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(literal); *p != 0; ++p) {
        if ((*p & 0xC0) != 0x80) ++count;
    }
    return count;
}
