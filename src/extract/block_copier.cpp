// The search for the first video pack and the copy from there to the end of the image.
#include "block_copier.h"

#include <cstring>

namespace {

bool IsMarkerBlock(const unsigned char* block, std::uint32_t delivered)
{
    return delivered >= sizeof PACK_START_CODE &&
           std::memcmp(block, PACK_START_CODE, sizeof PACK_START_CODE) == 0;
}

bool StopSeen(const std::atomic<bool>& stopRequested)
{
    return stopRequested.load(std::memory_order_relaxed);
}

}  // namespace

bool FindVideo(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, VideoStart* start,
               const std::atomic<bool>& stopRequested, ExtractResult* ended)
{
    // Only the first four bytes of each block are looked at.
    for (;;) {
        if (StopSeen(stopRequested)) {
            *ended = Stopped;
            return false;
        }
        std::uint32_t delivered = 0;
        if (!ReadBytes(imageFile, buffer, capacity, &delivered)) {
            *ended = StopSeen(stopRequested) ? Stopped : ReadFailed;
            return false;
        }
        // A read fills the buffer unless the image ends, so every piece
        // begins on a block boundary of the image.
        for (std::uint32_t at = 0; at < delivered; at += BLOCK_SIZE) {
            if (IsMarkerBlock(buffer + at, delivered - at)) {
                *start = {at, delivered};
                return true;
            }
        }
        // A piece that came up short is the image's end, as in the copy: a
        // read after it would be out of step with the blocks of a file that
        // grows meanwhile. An end that comes with the stop may be the stop's
        // doing: a pipe's writer ended by the same Ctrl-C.
        if (delivered < capacity) {
            *ended = StopSeen(stopRequested) ? Stopped : NoVideoFound;
            return false;
        }
    }
}

ExtractResult CopyVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                        VideoStart start, const std::atomic<bool>& stopRequested)
{
    // The marker block is the output's first block, and a short read (the
    // image's tail, possibly empty) is written as it is and ends the copy.
    std::uint32_t from = start.at;
    std::uint32_t delivered = start.delivered;
    for (;;) {
        if (StopSeen(stopRequested)) return Stopped;
        if (delivered > from && !WriteBytes(videoFile, buffer + from, delivered - from)) {
            return StopSeen(stopRequested) ? Stopped : WriteFailed;
        }
        if (delivered < capacity) return VideoCopied;
        if (StopSeen(stopRequested)) return Stopped;
        if (!ReadBytes(imageFile, buffer, capacity, &delivered)) {
            return StopSeen(stopRequested) ? Stopped : ReadFailed;
        }
        from = 0;
    }
}

ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                           const std::atomic<bool>& stopRequested)
{
    VideoStart start = {0, 0};
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(imageFile, buffer, capacity, &start, stopRequested, &ended)) return ended;
    return CopyVideo(imageFile, videoFile, buffer, capacity, start, stopRequested);
}
