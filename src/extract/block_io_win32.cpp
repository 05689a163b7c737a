// The copier's file operations on Win32 file handles, and the command line's stop at a pipe's end.
#include "block_io.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> bytesDelivered(0);

// Made by EnableStopWaits, which only the command line calls: the window's
// job never waits at a pipe's end.
HANDLE stopEvent = NULL;

bool StopCameWithPipeEnd(HANDLE handle)
{
    if (stopEvent == NULL || GetFileType(handle) != FILE_TYPE_PIPE) return false;
    return WaitForSingleObject(stopEvent, STOP_PATIENCE_MS) == WAIT_OBJECT_0;
}

}  // namespace

bool EnableStopWaits()
{
    if (stopEvent == NULL) stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    return stopEvent != NULL;
}

void StopWaits()
{
    if (stopEvent != NULL) SetEvent(stopEvent);
}

bool WaitsStopped()
{
    return stopEvent != NULL && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
}

std::uint64_t BytesDelivered()
{
    return bytesDelivered.load(std::memory_order_relaxed);
}

bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity,
               std::uint32_t* delivered)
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
            if (GetLastError() != ERROR_BROKEN_PIPE) return false;
            break;
        }
        *delivered += got;
        bytesDelivered.fetch_add(got, std::memory_order_relaxed);
        if (got == 0 || (got < asked && GetFileType(handle) == FILE_TYPE_DISK)) break;
    }
    if (*delivered < capacity && StopCameWithPipeEnd(handle)) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return false;
    }
    return true;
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
    if (!ok) {
        DWORD error = GetLastError();
        StopCameWithPipeEnd(handle);
        SetLastError(error);
    }
    if (written != nullptr) *written = done;
    return ok;
}
