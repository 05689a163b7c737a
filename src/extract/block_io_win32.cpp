// The copier's file operations on Win32 file handles.
#include "block_io.h"

#include <windows.h>

bool ReadBlock(BlockFile file, unsigned char* block, std::uint32_t capacity,
               std::uint32_t* delivered)
{
    DWORD got = 0;
    BOOL ok = ReadFile(reinterpret_cast<HANDLE>(file), block, capacity, &got, NULL);
    *delivered = ok ? got : 0;
    return ok != FALSE;
}

bool WriteBlock(BlockFile file, const unsigned char* block, std::uint32_t count)
{
    DWORD put = 0;
    BOOL ok = WriteFile(reinterpret_cast<HANDLE>(file), block, count, &put, NULL);
    return ok && put == count;
}
