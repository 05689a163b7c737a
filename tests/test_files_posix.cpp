// Test files on POSIX descriptors.
#include "test_files.h"

#include <fcntl.h>
#include <unistd.h>


BlockFile OpenForReading(const std::string& path)
{
    return open(path.c_str(), O_RDONLY);
}

BlockFile CreateForWriting(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

void CloseBlockFile(BlockFile file)
{
    close(static_cast<int>(file));
}

const char* FullDevicePath()
{
    return "/dev/full";
}

BlockFile OpenWithoutReadAccess(const std::string& path)
{
    return open(path.c_str(), O_WRONLY);
}
