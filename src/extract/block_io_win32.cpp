// The copier's file operations on Win32 file handles.
#include "block_io.h"

#include <windows.h>

bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity, std::uint32_t* delivered)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    *delivered = 0;
    // A file or a disk fills the buffer in one ReadFile, short only at its
    // end, so the window's job reads once per block, its tail included; only
    // the short reads of a pipe or a console are followed by more.
    while (*delivered < capacity) {
        DWORD asked = capacity - *delivered;
        DWORD got = 0;
        if (!ReadFile(handle, buffer + *delivered, asked, &got, NULL)) {
            // A pipe whose writer has closed its end has simply ended.
            return GetLastError() == ERROR_BROKEN_PIPE;
        }
        *delivered += got;
        if (got == 0 || (got < asked && GetFileType(handle) == FILE_TYPE_DISK)) break;
    }
    return true;
}

namespace {

// Wine reports the host's EIO, a scratch, as ERROR_NOT_READY, which on
// Windows means a drive without its disc; a device or share that has gone
// comes from it as ERROR_GEN_FAILURE and the like.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != NULL && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

}  // namespace

bool ReadFailedOnTheMedium()
{
    switch (GetLastError()) {
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_SEEK:
    case ERROR_IO_DEVICE:
    case ERROR_DISK_CORRUPT:
    case ERROR_FILE_CORRUPT:
        return true;
    case ERROR_NOT_READY:
        return UnderWine();
    default:
        return false;
    }
}

bool SeekBytes(BlockFile file, std::uint64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(reinterpret_cast<HANDLE>(file), at, NULL, FILE_BEGIN) != FALSE;
}

bool WriteBytes(BlockFile file, const unsigned char* bytes, std::uint32_t count, std::uint32_t* written)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    DWORD done = 0;
    bool ok = true;
    // After a short write the rest is written, so that a full disk fails that
    // call with its reason, where the short write gave none.
    while (ok && done < count) {
        DWORD put = 0;
        ok = WriteFile(handle, bytes + done, count - done, &put, NULL) && put > 0;
        done += put;
    }
    if (written != nullptr) *written = done;
    return ok;
}
