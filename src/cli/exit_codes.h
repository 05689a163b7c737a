// The program's exit codes, one per outcome, as --help and the README list them.
#pragma once

enum ExitCode {
    ExitVideoCopied = 0,
    ExitNoVideoFound = 1,
    ExitUsage = 2,
    ExitImageOpenFailed = 3,   // also a terminal as standard input without --force
    ExitOutputOpenFailed = 4,  // also an existing output without --force, the image itself or what may be
                               // it, a broken link, and a terminal as standard output without --force
    ExitReadFailed = 5,
    ExitWriteFailed = 6,       // also --help or --version that cannot be written
    ExitSomeUnreadable = 7,    // --skip-bad: the video copied, some blocks unreadable and zeros in their place
    ExitHungUp = 129,          // what shells report for a program ended by SIGHUP (terminal closed)
    ExitStopped = 130,         // and by SIGINT (Ctrl-C)
    ExitTerminated = 143,      // and by SIGTERM
};
