// The search for the first video pack and the copy from there to the end of the image.
#include "block_copier.h"

#include <cstring>

namespace {

bool IsMarkerBlock(const unsigned char* block, std::uint32_t delivered)
{
    return delivered >= sizeof PACK_START_CODE &&
           std::memcmp(block, PACK_START_CODE, sizeof PACK_START_CODE) == 0;
}

}  // namespace

ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* block,
                           const std::atomic<bool>& stopRequested)
{
    std::uint32_t delivered = 0;

    // Search: only the first four bytes of each block are looked at.
    for (;;) {
        if (stopRequested.load(std::memory_order_relaxed)) return Stopped;
        if (!ReadBlock(imageFile, block, BLOCK_SIZE, &delivered)) return ReadFailed;
        if (delivered == 0) return NoVideoFound;
        if (IsMarkerBlock(block, delivered)) break;
    }

    // Copy: the marker block is the output's first block, and a short read
    // (the image's tail, possibly empty) is written as it is and ends the copy.
    for (;;) {
        if (stopRequested.load(std::memory_order_relaxed)) return Stopped;
        if (delivered > 0 && !WriteBlock(videoFile, block, delivered)) return WriteFailed;
        if (delivered < BLOCK_SIZE) return VideoCopied;
        if (stopRequested.load(std::memory_order_relaxed)) return Stopped;
        if (!ReadBlock(imageFile, block, BLOCK_SIZE, &delivered)) return ReadFailed;
    }
}
