// The copier's file operations on POSIX descriptors.
#include "block_io.h"

#include <cerrno>
#include <unistd.h>

bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity, std::uint32_t* delivered)
{
    int fd = static_cast<int>(file);
    *delivered = 0;
    // A regular file fills the buffer in one read up to its end; the loop only
    // goes round for a pipe or a device, and once more at a file's short tail.
    while (*delivered < capacity) {
        ssize_t got = read(fd, buffer + *delivered, capacity - *delivered);
        if (got < 0) return false;
        if (got == 0) break;
        *delivered += static_cast<std::uint32_t>(got);
    }
    return true;
}

bool ReadFailedOnTheMedium()
{
    return errno == EIO;
}

bool SeekBytes(BlockFile file, std::uint64_t offset)
{
    off_t at = static_cast<off_t>(offset);
    return lseek(static_cast<int>(file), at, SEEK_SET) == at;
}

bool WriteBytes(BlockFile file, const unsigned char* bytes, std::uint32_t count, std::uint32_t* written)
{
    int fd = static_cast<int>(file);
    std::uint32_t done = 0;
    // After a short write the rest is written: a full disk or the file size
    // limit then fails that call with its reason in errno, where the short
    // write gave none. A pipe may take the bytes in pieces.
    bool ok = true;
    while (ok && done < count) {
        ssize_t put = write(fd, bytes + done, count - done);
        ok = put > 0;
        if (ok) done += static_cast<std::uint32_t>(put);
    }
    if (written != nullptr) *written = done;
    return ok;
}
