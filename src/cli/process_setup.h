// What the process needs before it writes a word, and its arguments.
#pragma once

#include <string>
#include <vector>

// Once, first thing in main. On Windows: DLLs from the system folder only.
// On POSIX: placeholders on standard descriptors left closed, the signals
// that would end the program without its tidy-up turned into errors, and
// the locale for system error texts.
//
// Returns the arguments after the program's name as the program's own
// strings: the bytes given on POSIX, UTF-8 on Windows (taken from the UTF-16
// command line, since argv holds only what the ANSI code page can spell).
std::vector<std::string> SetUpProcess(int argc, char** argv);
