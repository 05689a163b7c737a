// The program's exit codes, one per outcome, as --help and the README list them.
#pragma once

enum ExitCode {
    ExitVideoCopied = 0,
    ExitNoVideoFound = 1,
    ExitUsage = 2,
    ExitImageOpenFailed = 3,
    ExitOutputOpenFailed = 4,  // also an existing output without --force, or the image itself
    ExitReadFailed = 5,
    ExitWriteFailed = 6,
    ExitStopped = 130,         // what shells report for a program ended by Ctrl-C
};
