// The two files on POSIX descriptors: the facts for the rules, the opens
// they call for, and the file behind a loop device.
#include "files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/loop.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

namespace {

FileKey KeyOf(dev_t device, ino_t inode)
{
    return {true, true, true, static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode)};
}

// A device of the loop driver itself. A partition of a loop device and
// other devices stacked on files (the device mapper, md) are not seen
// through: they would need their whole chain followed.
bool IsLoopDevice(const struct stat& st)
{
#if defined(__linux__)
    return S_ISBLK(st.st_mode) && major(st.st_rdev) == LOOP_MAJOR;
#else
    (void)st;
    return false;
#endif
}

// The file whose bytes the loop device open on `fd` reads and writes, as
// the driver's status request tells it.
bool LoopBackingFile(int fd, FileKey* backing)
{
#if defined(__linux__)
    struct loop_info64 info;
    if (ioctl(fd, LOOP_GET_STATUS64, &info) != 0) return false;
    // The kernel gives the device number in its own encoding: minor bits
    // 0-7 and 20-31, major bits 8-19.
    std::uint64_t d = info.lo_device;
    dev_t device = makedev(static_cast<unsigned>((d >> 8) & 0xfff),
                           static_cast<unsigned>((d & 0xff) | ((d >> 12) & 0xfff00)));
    *backing = KeyOf(device, static_cast<ino_t>(info.lo_inode));
    return true;
#else
    (void)fd;
    (void)backing;
    return false;
#endif
}

// `fd` is open on the file that `st` describes.
FileIdentity IdentityOf(int fd, const struct stat& st)
{
    FileIdentity identity = {KeyOf(st.st_dev, st.st_ino), {}};
    if (IsLoopDevice(st)) LoopBackingFile(fd, &identity.backingFile);
    return identity;
}

// Of a path looked at but not yet opened: a loop device is opened for
// reading for as long as the driver is asked, which changes nothing.
FileIdentity IdentityOfPath(const char* path, const struct stat& st)
{
    int fd = IsLoopDevice(st) ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    FileIdentity identity = IdentityOf(fd, st);
    if (fd >= 0) close(fd);
    return identity;
}

bool SameOpenFile(int a, int b)
{
    struct stat sa;
    struct stat sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           CompareFiles(IdentityOf(a, sa), IdentityOf(b, sb)) == SameFile;
}

bool IsFileOrDisk(const struct stat& st)
{
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

void TakeFacts(const struct stat& st, const FileIdentity& identity, OutputFacts* facts)
{
    facts->fileOrDisk = IsFileOrDisk(st);
    facts->regularFile = S_ISREG(st.st_mode);
    facts->identity = identity;
}

// Closes `fd` while keeping the error that made us give it up.
void CloseKeepingError(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// `path` could not be looked at because it is a link that leads to nothing or
// round in a circle. errno stays that of the look.
bool IsBrokenLink(const char* path)
{
    int saved = errno;
    struct stat link;
    bool broken = (saved == ENOENT || saved == ELOOP) && lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
    errno = saved;
    return broken;
}

void LookAtPath(const char* path, OutputFacts* facts)
{
    struct stat st;
    facts->exists = stat(path, &st) == 0;
    facts->brokenLink = !facts->exists && IsBrokenLink(path);
    if (facts->exists) TakeFacts(st, IdentityOfPath(path, st), facts);
}

// A file that is there and that another run writes (its lock is held), the
// true reason to refuse it before "it is there": opened for reading, which
// changes nothing, to ask the lock.
bool HeldByAnotherRun(const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

OutputVerdict TakeStandardOutput(bool replace, const FileIdentity& image, OutputFile* output)
{
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0) return OutputFailed;
    OutputFacts facts = {};
    facts.standardStream = true;
    facts.terminal = isatty(STDOUT_FILENO) == 1;
    facts.exists = true;
    TakeFacts(st, IdentityOf(STDOUT_FILENO, st), &facts);
    OutputDecision decision = DecideOutput(facts, replace, image);
    if (decision.verdict == OutputAccepted) *output = AcceptedOutput(STDOUT_FILENO, facts, decision);
    return decision.verdict;
}

}  // namespace

const char PATH_SEPARATORS[] = "/";
const bool NAMES_IGNORE_CASE = false;

bool ListFolder(const char* folder, void (*each)(const char* name, void* context), void* context)
{
    DIR* listing = opendir(folder[0] == '\0' ? "." : folder);
    if (listing == nullptr) return false;
    while (dirent* entry = readdir(listing)) each(entry->d_name, context);
    closedir(listing);
    return true;
}

bool IsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsThere(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

bool OpenImage(const char* path, Sharing, ImageFile* image)
{
    int fd = path == nullptr ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC);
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
    // A block device (a disc in its drive) has a size only through seeking;
    // standard input is read on from where it stands. Only a file or a disk
    // tells a size that means anything: a device's seek says 0.
    off_t at = IsFileOrDisk(st) ? lseek(fd, 0, SEEK_CUR) : -1;
    off_t end = at >= 0 ? lseek(fd, 0, SEEK_END) : -1;
    if (end >= 0 && lseek(fd, at, SEEK_SET) != at) {
        CloseKeepingError(fd);
        return false;
    }
    image->file = fd;
    image->fileOrDisk = IsFileOrDisk(st);
    image->identity = IdentityOf(fd, st);
    image->size = end >= 0 ? static_cast<std::int64_t>(end) : -1;
    image->start = at >= 0 ? static_cast<std::uint64_t>(at) : 0;
    return true;
}

std::int64_t SizeNow(const ImageFile& image)
{
    int fd = static_cast<int>(image.file);
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    if (S_ISREG(st.st_mode)) return static_cast<std::int64_t>(st.st_size);
    if (!S_ISBLK(st.st_mode)) return -1;
    off_t at = lseek(fd, 0, SEEK_CUR);
    off_t end = lseek(fd, 0, SEEK_END);
    if (at >= 0) lseek(fd, at, SEEK_SET);
    return end >= 0 ? static_cast<std::int64_t>(end) : -1;
}

OutputVerdict OpenOutput(const char* path, bool replace, Sharing, const FileIdentity& image, OutputFile* output)
{
    if (path == nullptr) return TakeStandardOutput(replace, image, output);

    OutputFacts facts = {};
    LookAtPath(path, &facts);
    OutputDecision decision = DecideOutput(facts, replace, image);
    if (decision.verdict == OutputExists && HeldByAnotherRun(path)) return OutputBusy;
    if (decision.verdict != OutputAccepted) return decision.verdict;

    // Nothing is emptied at the open, nor before there is video to write.
    int fd = decision.create ? open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                             : open(path, O_WRONLY | O_CLOEXEC);
    // EEXIST: another program made a file there since the look.
    if (fd < 0) return errno == EEXIST ? OutputExists : OutputFailed;
    // Judged again on what was opened: a path changed since the look
    // cannot lead to the image.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        CloseKeepingError(fd);
        return OutputFailed;
    }
    TakeFacts(st, IdentityOf(fd, st), &facts);
    decision = DecideOutput(facts, replace, image);
    if (decision.verdict != OutputAccepted) {
        close(fd);
        return decision.verdict;
    }
    // Held for the run: another run's lock fails at once. Taken before anything
    // is emptied or written, so two runs never mix their images in one file.
    // A file system without locks (some network shares) is written all the same.
    if (facts.fileOrDisk && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return OutputBusy;
    }
    *output = AcceptedOutput(fd, facts, decision);
    return OutputAccepted;
}

bool PathStillLeadsTo(const char* path, const OutputFile& output)
{
    int fd = static_cast<int>(output.file);
    struct stat ours;
    struct stat there;
    if (stat(path, &there) != 0) return errno != ENOENT && errno != ENOTDIR;
    if (fstat(fd, &ours) != 0) return true;
    return CompareFiles(IdentityOf(fd, ours), IdentityOfPath(path, there)) != DifferentFiles;
}

bool EmptyOutput(const char* path, const OutputFile& output)
{
    // Emptied through a descriptor of its own (see files.h); if the path no
    // longer leads to the file opened, the copy's own descriptor empties it.
    int fd = static_cast<int>(output.file);
    int emptier = open(path, O_WRONLY | O_CLOEXEC);
    if (emptier >= 0) {
        bool emptied = SameOpenFile(fd, emptier) && ftruncate(emptier, 0) == 0;
        CloseKeepingError(emptier);
        if (emptied) return true;
    }
    return ftruncate(fd, 0) == 0;
}

bool CloseFile(BlockFile file)
{
    return close(static_cast<int>(file)) == 0;
}

CreatedFileFate RemoveCreatedFile(const char* path, const OutputFile& output)
{
    // The run's descriptor is still open, so the file's inode cannot have
    // gone to another file meanwhile. POSIX removes only by path: a file put
    // there between the look and the unlink would go instead.
    int fd = static_cast<int>(output.file);
    struct stat ours;
    struct stat there;
    if (lstat(path, &there) != 0 || fstat(fd, &ours) != 0) {
        return errno == ENOENT ? CreatedFileGone : CreatedFileNotRemoved;
    }
    if (CompareFiles(IdentityOf(fd, ours), IdentityOf(-1, there)) != SameFile || ours.st_size != 0) {
        return CreatedFileChanged;
    }
    if (unlink(path) == 0) return CreatedFileRemoved;
    return errno == ENOENT ? CreatedFileGone : CreatedFileNotRemoved;
}
