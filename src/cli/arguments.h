// The program's arguments as the platform hands them over.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, as the program's own strings: the
// bytes given on POSIX, UTF-8 on Windows (taken from the UTF-16 command line,
// so that any file name can be given).
std::vector<std::string> ProgramArguments(int argc, char** argv);
