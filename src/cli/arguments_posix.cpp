// The arguments on POSIX: the bytes of argv as they are.
#include "arguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
}
