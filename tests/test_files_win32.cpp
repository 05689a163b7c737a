// Test files on Win32 handles, opened as the job opens them.
#include "test_files.h"

#include <windows.h>


namespace {

BlockFile FromHandle(HANDLE h)
{
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<BlockFile>(h);
}

}  // namespace

BlockFile OpenForReading(const std::string& path)
{
    return FromHandle(CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL));
}

BlockFile CreateForWriting(const std::string& path)
{
    return FromHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL));
}

void CloseBlockFile(BlockFile file)
{
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

const char* FullDevicePath()
{
    // Wine's drive Z: is the root of the host's file system.
    return "Z:\\dev\\full";
}

BlockFile OpenWithoutReadAccess(const std::string& path)
{
    return FromHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, NULL));
}
