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
    VideoCopied,      // a marker block was found and the image copied to its end
    NoVideoFound,     // the image ended before any marker block; nothing written
    ReadFailed,       // a read failed; the output holds the whole blocks read before it
    ImageEndedEarly,  // the reads ended short of the image's size, also when tried once more;
                      // the output holds the whole blocks read before that
    WriteFailed,      // a write failed or fell short (a full disk)
    Stopped,          // the stop request was seen; the output holds whole blocks
};

// What the caller knows of the image, and how it wants it read.
struct CopyRules {
    // The bytes from where the copier starts to the image's end, as the
    // system told them when the image was opened; -1 where it tells none (a
    // pipe). A read that ends short of them is no end: it is tried once
    // more from where it stopped, and if nothing more comes the image ended
    // early. Reads that go on past them (an image still growing) are copied
    // up to their first short read, as with no size.
    std::int64_t imageSize;
    // The file's position where the copier starts, from which SeekBytes counts.
    std::uint64_t imageStart;
    // On a read error, the piece is read again block by block from the
    // failing place; a block that fails twice is taken as 2048 zero bytes
    // (and so is no marker), and the reads go on after it. Needs an image
    // whose size is told, and SeekBytes.
    bool skipBad;
    // From the marker block on, only the whole blocks that begin with the
    // pack start code are written, each run of them in one write: on a DVD
    // they are its video files, joined in the disc's order, and nothing
    // else. The rest (the disc's other files, its file system, an image's
    // footer, a short last block, blocks taken as zeros) is left out, and a
    // short last block is no marker either.
    bool videoOnly = false;
};

// What the copier has done so far; the atomic counts are safe to read on another thread.
constexpr int FIRST_UNREADABLE_KEPT = 3;
struct CopyCounts {
    std::atomic<std::uint64_t> bytesWritten{0};      // to the output, also by a write that then failed
    std::atomic<std::uint64_t> leftOutBytes{0};      // that videoOnly did not write
    std::atomic<std::uint64_t> unreadableBlocks{0};  // that skipBad passed over
    // The places in the image, from where the copier started, of the first few.
    std::uint64_t firstUnreadable[FIRST_UNREADABLE_KEPT] = {};
    // Where the video's first block was found, counted the same way.
    std::uint64_t videoStart = 0;
};

// Both files are open, the image where the copier starts and the output at
// its start. `buffer` holds `capacity` bytes, a whole number of blocks, and
// is used for every read and write: the window's job passes one block, and
// so reads and writes one block per call; the command line passes a large
// piece. Only block starts are tested, counted from where the copier
// starts, whatever the capacity.
//
// `stopRequested` is looked at before every read and every write, and a
// read or write that fails once it is set (one that the stop cut short)
// counts as the stop, as does the image's end read once it is set (a pipe's
// writer ended by the same Ctrl-C). After a read error, an early end or a
// stop that leaves a piece partly filled, the whole blocks that did arrive
// are written first; a stop during the search writes nothing.
ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                           const CopyRules& rules, CopyCounts* counts, const std::atomic<bool>& stopRequested);

// How the read of a piece ended.
enum PieceEnd {
    PieceFull,          // as many bytes as asked
    PieceAtImageEnd,    // short at or past the image's size, or where no size is told
    PieceReadFailed,
    PieceEndedEarly,
    PieceStopped,
};

// Where the search left the video's first block: at `at` in the buffer,
// whose piece holds `delivered` bytes that count and ended as `end`.
struct VideoStart {
    std::uint32_t at;
    std::uint32_t delivered;
    PieceEnd end;
    std::uint64_t position;  // of the image's next byte to read, from where the copier started
};

// ExtractVideo in its two halves, for a caller that readies the output only
// once there is video to write. The search reads pieces until a block in one
// begins with the pack start code: it returns true with that piece in the
// buffer and `*start` telling where, or false with `*ended` NoVideoFound,
// ReadFailed, ImageEndedEarly or Stopped. The copy then writes from that
// block on, and everything after it.
bool FindVideo(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
               CopyCounts* counts, VideoStart* start, const std::atomic<bool>& stopRequested, ExtractResult* ended);
ExtractResult CopyVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                        const CopyRules& rules, CopyCounts* counts, VideoStart start,
                        const std::atomic<bool>& stopRequested);
