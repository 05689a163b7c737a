// Finds where the video begins in a disc image and copies it from there to the image's end.
#pragma once

#include <atomic>
#include <cstdint>

#include "block_io.h"

// The logical sector size of a DVD: only the starts of blocks are searched,
// and every read and write is a whole number of blocks but the last.
constexpr std::uint32_t BLOCK_SIZE = 2048;

// Every pack of an MPEG-2 program stream begins with these four bytes.
constexpr unsigned char PACK_START_CODE[4] = {0x00, 0x00, 0x01, 0xBA};

enum ExtractResult {
    VideoCopied,   // a marker block was found and the image copied to its end
    NoVideoFound,  // the image ended before any marker block; nothing written
    ReadFailed,    // a read failed; the output holds the blocks before it
    WriteFailed,   // a write failed or fell short (a full disk)
    Stopped,       // the stop request was seen; the output holds whole blocks
};

// Both files are open and at their start. `buffer` holds `capacity` bytes, a
// whole number of blocks, and is used for every read and write: the window's
// job passes one block, and so reads and writes one block per call; the
// command line passes a large piece. Only block starts are tested, counted
// from the image's first byte, whatever the capacity. `stopRequested` is
// looked at before every read and every write, and a read or write that
// fails once it is set (one that the stop cut short) counts as the stop, as
// does the image's end read once it is set (a pipe's writer ended by the
// same Ctrl-C). A stopped output holds whole reads of the image.
ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                           const std::atomic<bool>& stopRequested);

// Where the search left the video's first block: at `at` in the buffer,
// whose last read delivered `delivered` bytes.
struct VideoStart {
    std::uint32_t at;
    std::uint32_t delivered;
};

// ExtractVideo in its two halves, for a caller that readies the output only
// once there is video to write. The search reads pieces until a block in one
// begins with the pack start code: it returns true with that piece in the
// buffer and `*start` telling where, or false with `*ended` NoVideoFound,
// ReadFailed or Stopped. The copy then writes from that block on, and
// everything after it.
bool FindVideo(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, VideoStart* start,
               const std::atomic<bool>& stopRequested, ExtractResult* ended);
ExtractResult CopyVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                        VideoStart start, const std::atomic<bool>& stopRequested);
