// The copier's file operations on Win32 file handles.
#include "block_io.h"
#include "block_waits_win32.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> bytesDelivered(0);

// Under Wine, Ctrl+C's handler was seen to start up to 5 ms after the end of
// a pipe whose writer the same Ctrl+C ended, with every core busy; this
// leaves room for a slower system.
const DWORD STOP_AT_PIPE_END_PATIENCE_MS = 200;

HANDLE stopAtPipeEnd = NULL;

bool StopCameWithPipeEnd(HANDLE handle)
{
    if (stopAtPipeEnd == NULL || GetFileType(handle) != FILE_TYPE_PIPE) return false;
    return WaitForSingleObject(stopAtPipeEnd, STOP_AT_PIPE_END_PATIENCE_MS) == WAIT_OBJECT_0;
}

}  // namespace

void AwaitStopAtPipeEnds(HANDLE stopEvent)
{
    stopAtPipeEnd = stopEvent;
}

std::uint64_t BytesDelivered()
{
    return bytesDelivered.load(std::memory_order_relaxed);
}

bool ReadBlock(BlockFile file, unsigned char* block, std::uint32_t capacity,
               std::uint32_t* delivered)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    *delivered = 0;
    // A file fills the block in one ReadFile up to its end, so the job's reads
    // stay one per block; only a pipe's short reads are followed by more.
    while (*delivered < capacity) {
        DWORD got = 0;
        if (!ReadFile(handle, block + *delivered, capacity - *delivered, &got, NULL)) {
            // A pipe whose writer has closed its end has simply ended.
            if (GetLastError() != ERROR_BROKEN_PIPE) return false;
            break;
        }
        if (got == 0) break;
        *delivered += got;
        bytesDelivered.fetch_add(got, std::memory_order_relaxed);
    }
    if (*delivered < capacity && StopCameWithPipeEnd(handle)) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return false;
    }
    return true;
}

bool WriteBlock(BlockFile file, const unsigned char* block, std::uint32_t count)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    DWORD done = 0;
    // After a short write the rest is written, so that a full disk fails that
    // call with its reason, where the short write gave none.
    while (done < count) {
        DWORD put = 0;
        if (!WriteFile(handle, block + done, count - done, &put, NULL) || put == 0) {
            DWORD error = GetLastError();
            StopCameWithPipeEnd(handle);
            SetLastError(error);
            return false;
        }
        done += put;
    }
    return true;
}
