// The entry of a test program that drives kelto.exe alone: PROGRAM KELTO.exe [GoogleTest flags].
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e_paths.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KELTO.exe\n", argv[0]);
        return 2;
    }
    keltoPath = WindowsPath(argv[1]);
    // Each program has a folder of its own, named after it, so that programs
    // run side by side see only their own files.
    std::string program = argv[0];
    program = program.substr(program.find_last_of("\\/") + 1);
    program = program.substr(0, program.find('.'));
    if (!PrepareWorkFolder(program + "_work")) {
        std::fprintf(stderr, "cannot make the work folder\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
