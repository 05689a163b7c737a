// The extraction's files on POSIX descriptors.
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity IdentityOf(const struct stat& st)
{
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

// Closes `fd` while keeping the error that made us give it up.
void CloseKeepingError(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

}  // namespace

bool OpenImage(const char* path, ImageFile* image)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        CloseKeepingError(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return false;
    }
    // A block device (a disc in its drive) has a size only through seeking.
    off_t end = lseek(fd, 0, SEEK_END);
    if (end >= 0 && lseek(fd, 0, SEEK_SET) != 0) {
        CloseKeepingError(fd);
        return false;
    }
    image->file = fd;
    image->identity = IdentityOf(st);
    image->size = end >= 0 ? static_cast<std::int64_t>(end) : -1;
    return true;
}

OutputOpen OpenOutput(const char* path, bool replace, const FileIdentity& image, OutputFile* output)
{
    // The path is looked at first, so that the image and an existing file are
    // told apart from a file that merely cannot be opened for writing.
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (exists && SameFile(IdentityOf(st), image)) return OutputIsImage;
    if (exists && S_ISREG(st.st_mode) && !replace) return OutputExists;

    // Nothing is truncated at the open: the descriptor is checked again first,
    // so that a path changed in the meantime cannot lead to the image.
    int fd = exists ? open(path, O_WRONLY | O_CLOEXEC)
                    : open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? OutputExists : OutputFailed;
    if (fstat(fd, &st) != 0) {
        CloseKeepingError(fd);
        return OutputFailed;
    }
    if (SameFile(IdentityOf(st), image)) {
        close(fd);
        return OutputIsImage;
    }
    bool plainFile = S_ISREG(st.st_mode);
    if (exists && plainFile) {
        if (!replace) {
            close(fd);
            return OutputExists;
        }
        if (ftruncate(fd, 0) != 0) {
            CloseKeepingError(fd);
            return OutputFailed;
        }
    }
    output->file = fd;
    output->plainFile = plainFile;
    return OutputOpened;
}

std::int64_t CurrentOffset(BlockFile file)
{
    // A seek by 0 from the current place only reads the position: safe while
    // the copier's thread reads or writes the same descriptor.
    off_t at = lseek(static_cast<int>(file), 0, SEEK_CUR);
    return at >= 0 ? static_cast<std::int64_t>(at) : -1;
}

bool CloseFile(BlockFile file)
{
    return close(static_cast<int>(file)) == 0;
}

void RemoveFile(const char* path)
{
    unlink(path);
}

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
