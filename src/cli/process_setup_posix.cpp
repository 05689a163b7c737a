// SetUpProcess on POSIX; the arguments are the bytes of argv as they are.
#include "process_setup.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>

#include "closed_descriptors_posix.h"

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
