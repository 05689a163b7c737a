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

bool FindVideo(BlockFile imageFile, unsigned char* block, std::uint32_t* delivered,
               const std::atomic<bool>& stopRequested, ExtractResult* ended)
{
    // Only the first four bytes of each block are looked at.
    for (;;) {
        if (StopSeen(stopRequested)) {
            *ended = Stopped;
            return false;
        }
        if (!ReadBlock(imageFile, block, BLOCK_SIZE, delivered)) {
            *ended = StopSeen(stopRequested) ? Stopped : ReadFailed;
            return false;
        }
        if (IsMarkerBlock(block, *delivered)) return true;
        // A block that came up short is the image's end, as in the copy: a
        // read after it would be out of step with the blocks of a file that
        // grows meanwhile. An end that comes with the stop may be the stop's
        // doing: a pipe's writer ended by the same Ctrl-C.
        if (*delivered < BLOCK_SIZE) {
            *ended = StopSeen(stopRequested) ? Stopped : NoVideoFound;
            return false;
        }
    }
}

ExtractResult CopyVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* block,
                        std::uint32_t delivered, const std::atomic<bool>& stopRequested)
{
    // The marker block is the output's first block, and a short read (the
    // image's tail, possibly empty) is written as it is and ends the copy.
    for (;;) {
        if (StopSeen(stopRequested)) return Stopped;
        if (delivered > 0 && !WriteBlock(videoFile, block, delivered)) {
            return StopSeen(stopRequested) ? Stopped : WriteFailed;
        }
        if (delivered < BLOCK_SIZE) return VideoCopied;
        if (StopSeen(stopRequested)) return Stopped;
        if (!ReadBlock(imageFile, block, BLOCK_SIZE, &delivered)) {
            return StopSeen(stopRequested) ? Stopped : ReadFailed;
        }
    }
}

ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* block,
                           const std::atomic<bool>& stopRequested)
{
    std::uint32_t delivered = 0;
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(imageFile, block, &delivered, stopRequested, &ended)) return ended;
    return CopyVideo(imageFile, videoFile, block, delivered, stopRequested);
}
