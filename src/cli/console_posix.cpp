// The standard streams on POSIX. The program's texts are UTF-8 and are written
// as they are, whatever the locale: terminals are UTF-8 nearly everywhere.
#include "console.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "block_io.h"

namespace {

int Descriptor(Stream stream)
{
    return stream == StandardInput ? STDIN_FILENO : stream == StandardOutput ? STDOUT_FILENO : STDERR_FILENO;
}

bool leftClosed[3] = {false, false, false};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file of the run is opened there and gets the messages, and notes which
// they were.
void OpenClosedStandardDescriptors()
{
    // A closed one would be the next that open() hands out: the output opened
    // there would receive the progress line.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        leftClosed[fd] = true;
        // The lowest free descriptor: this very one, as those below are open.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return;
    }
}

// A message has been cut short after a stop (a write that a caught signal
// interrupts, which only happens once a stop has come): the others are not
// tried. The live line's thread takes no signals and never sets it.
std::atomic<bool> cutAfterStop(false);

}  // namespace

std::vector<std::string> SetUpProcess(int argc, char** argv)
{
    OpenClosedStandardDescriptors();
    // A reader that goes away (`| head`) makes a write fail with EPIPE, which
    // is reported for the video and dropped for a message, rather than end
    // the program before it has tidied up.
    std::signal(SIGPIPE, SIG_IGN);
    // Past the file size limit a write then fails with EFBIG, which is
    // reported, rather than the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // System error texts follow the user's language only where they come out
    // in UTF-8 like the rest; elsewhere they stay in English.
    if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        std::setlocale(LC_MESSAGES, "");
    } else {
        std::setlocale(LC_CTYPE, "C");
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
}

bool StandardStreamGiven(Stream stream)
{
    if (!leftClosed[Descriptor(stream)]) return true;
    errno = EBADF;
    return false;
}

bool PutText(Stream stream, const std::string& text)
{
    // Written to the placeholder, the text would reach nobody and seem to succeed.
    if (!StandardStreamGiven(stream)) return false;
    if (cutAfterStop.load()) {
        errno = EINTR;
        return false;
    }
    bool written = WriteBytes(Descriptor(stream), reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<std::uint32_t>(text.size()));
    if (!written && errno == EINTR) cutAfterStop.store(true);
    return written;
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
