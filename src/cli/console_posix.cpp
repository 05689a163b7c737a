// The standard streams on POSIX. The program's texts are UTF-8 and are written
// as they are, whatever the locale: terminals are UTF-8 nearly everywhere.
#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include "block_io.h"
#include "closed_descriptors_posix.h"

namespace {

int Descriptor(Stream stream)
{
    return stream == StandardInput ? STDIN_FILENO : stream == StandardOutput ? STDOUT_FILENO : STDERR_FILENO;
}

// A message has been given up after a stop: the others are not tried.
bool stalledAfterStop = false;

extern "C" void OnPatienceEnded(int)
{
}

// Once a stop has ended the copier's waits, a write that waits on a stalled
// reader (a full pipe that nobody reads, a terminal paused with Ctrl-S) is
// cut short by the timer's signal, or by the next stop signal, and not tried
// again: the stop must end the run even when nobody reads what it says.
// Only the copier's thread comes here, the one that takes the signals.
bool WriteAfterStop(int fd, const unsigned char* bytes, std::uint32_t count)
{
    if (stalledAfterStop) {
        errno = EAGAIN;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnPatienceEnded;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    // Repeated, so that the rest of a write cut short after some bytes is cut short too.
    const long patienceUs = STOP_PATIENCE_MS * 1000L;
    itimerval patience = {{0, patienceUs}, {0, patienceUs}};
    itimerval off = {};
    setitimer(ITIMER_REAL, &patience, nullptr);
    bool written = WriteBytes(fd, bytes, count);
    int error = errno;
    setitimer(ITIMER_REAL, &off, nullptr);
    if (!written && error == EINTR) stalledAfterStop = true;
    errno = error;
    return written;
}

bool PutBytes(Stream stream, const char* bytes, bool boundedAfterStop)
{
    int fd = Descriptor(stream);
    // Written to the placeholder, the text would reach nobody and seem to succeed.
    if (WasLeftClosed(fd)) {
        errno = EBADF;
        return false;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    std::uint32_t count = static_cast<std::uint32_t>(std::strlen(bytes));
    if (boundedAfterStop && WaitsStopped()) return WriteAfterStop(fd, data, count);
    return WriteBytes(fd, data, count);
}

}  // namespace

bool PutLiteral(Stream stream, const char* literal)
{
    return PutBytes(stream, literal, true);
}

bool PutLiveLine(Stream stream, const char* literal)
{
    return PutBytes(stream, literal, false);
}

bool PutRuntimeText(Stream stream, const char* text)
{
    return PutBytes(stream, text, true);
}

bool IsTerminal(Stream stream)
{
    return isatty(Descriptor(stream)) == 1;
}

int TerminalColumns(Stream stream)
{
    // Asked at each drawing, so a window made narrower is followed at once.
    winsize size;
    if (ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void NoteOwnConsole()
{
}

void HoldOwnConsole()
{
}
