// The driver's entry: kelto_e2e_test KELTO.exe [GoogleTest flags].
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e_paths.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelto_e2e_test KELTO.exe\n");
        return 2;
    }
    keltoPath = WindowsPath(argv[1]);
    if (!PrepareWorkFolder()) {
        std::fprintf(stderr, "cannot make the work folder\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
