// The copier's file operations on POSIX descriptors, and the command line's stoppable waits.
#include "block_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> bytesDelivered(0);

// The descriptors given to MakeWaitsStoppable: the image and the output.
const int MAX_WAITING_FILES = 2;
int waitingFiles[MAX_WAITING_FILES];
int waitingFileCount = 0;

// StopWaits() leaves a byte in this pipe, which every later poll sees at once.
int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t waitsStopped = 0;

bool MayWait(int fd)
{
    for (int i = 0; i < waitingFileCount; ++i) {
        if (waitingFiles[i] == fd) return true;
    }
    return false;
}

// Returns when `fd` is ready for `events`, at once for a file that does not
// wait. A stop that came after the caller looked at the stop request, just
// before this poll, has left its byte in the pipe: no stop is missed between
// the look and the wait.
bool WaitUntilReady(int fd, short events)
{
    if (!MayWait(fd)) return true;
    pollfd watched[2] = {{fd, events, 0}, {stopPipe[0], POLLIN, 0}};
    for (;;) {
        if (waitsStopped) {
            errno = EINTR;
            return false;
        }
        int ready = poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (watched[1].revents != 0) {
            errno = EINTR;
            return false;
        }
        // Ready, or an error or hang-up that the read or write itself reports.
        return true;
    }
}

// A call cut short by a signal is made again, unless that signal was the stop.
bool TryAgain()
{
    return errno == EINTR && !waitsStopped;
}

}  // namespace

bool EnableStopWaits()
{
    return stopPipe[0] >= 0 || pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

bool MakeWaitsStoppable(BlockFile file)
{
    int fd = static_cast<int>(file);
    if (stopPipe[0] < 0) return false;
    if (MayWait(fd)) return true;
    if (waitingFileCount == MAX_WAITING_FILES) return false;
    waitingFiles[waitingFileCount++] = fd;
    return true;
}

void StopWaits()
{
    int savedError = errno;
    waitsStopped = 1;
    if (stopPipe[1] >= 0) {
        char byte = 0;
        ssize_t ignored = write(stopPipe[1], &byte, 1);
        (void)ignored;
    }
    errno = savedError;
}

bool WaitsStopped()
{
    return waitsStopped != 0;
}

std::uint64_t BytesDelivered()
{
    return bytesDelivered.load(std::memory_order_relaxed);
}

bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity,
               std::uint32_t* delivered)
{
    int fd = static_cast<int>(file);
    *delivered = 0;
    // A regular file fills the buffer in one read up to its end; the loop only
    // goes round for a pipe or a device, and once more at a file's short tail.
    while (*delivered < capacity) {
        if (!WaitUntilReady(fd, POLLIN)) return false;
        ssize_t got = read(fd, buffer + *delivered, capacity - *delivered);
        if (got < 0 && TryAgain()) continue;
        if (got < 0) return false;
        if (got == 0) break;
        *delivered += static_cast<std::uint32_t>(got);
        bytesDelivered.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    return true;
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
        ok = WaitUntilReady(fd, POLLOUT);
        ssize_t put = ok ? write(fd, bytes + done, count - done) : -1;
        if (ok && put < 0 && TryAgain()) continue;
        ok = ok && put > 0;
        if (ok) done += static_cast<std::uint32_t>(put);
    }
    if (written != nullptr) *written = done;
    return ok;
}
