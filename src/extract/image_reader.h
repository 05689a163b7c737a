// Reading the image piece by piece: where it really ends, what a read error
// leaves of a piece, and the blocks read past when they cannot be read.
#pragma once

#include <atomic>
#include <cstdint>

#include "block_io.h"

// The logical sector size of a DVD: the image is read, searched and written
// in whole blocks, but for its last one.
constexpr std::uint32_t BLOCK_SIZE = 2048;

// What the caller knows of the image, and how it wants it read.
struct ImageRules {
    // The bytes from where the copier starts to the image's end, as the
    // system told them when the image was opened; -1 where it tells none (a
    // pipe). A read that ends short of them is no end: it is tried once
    // more from where it stopped, and if nothing more comes the image ended
    // early. Reads that go on past them (an image still growing) are copied
    // up to their first short read, as with no size.
    std::int64_t imageSize;
    // The file's position where the copier starts, from which SeekBytes counts.
    std::uint64_t imageStart;
    // Where the medium fails (a scratch), the reads go on past it and then
    // come back to its edges from both sides, a block at a time, as a rescue
    // tool's first pass does; the blocks between the edges are taken as 2048
    // zero bytes each (and so are no marker) without each being tried,
    // unless they are far enough apart to hold good blocks, and those at the
    // edges once they have failed twice. Without it a piece
    // that the medium fails is read again block by block up to the first
    // block that fails twice, and the run ends there. Either needs an image
    // whose size is told, and SeekBytes; a device or a share that has gone
    // ends the run at once.
    bool skipBad;
    // Asked where reads come to an end or fail, and where a write fails,
    // while the stop has not been seen: whether the stop came with it after
    // all, as a stop may come a moment after what it caused (a Windows
    // console's Ctrl+C reaches the program on a thread of its own, after the
    // program at a pipe's other end has ended by the same key). None: an end
    // or a failure is what it seems.
    bool (*stopCameWith)(BlockFile file) = nullptr;
};

// What the reads have done so far; the atomic counts are safe to read on another thread.
struct ReadCounts {
    // Of the image's next byte to read, from where the copier started: the
    // one count of how far the run has come.
    std::atomic<std::uint64_t> position{0};
    std::atomic<std::uint64_t> unreadableBlocks{0};  // that skipBad passed over
    std::atomic<std::uint64_t> unreadableBytes{0};   // the zeros taken for them, a short last block's fewer
    // The place in the image, counted the same way, of the first.
    std::uint64_t firstUnreadable = 0;
};

// How the read of a piece ended.
enum PieceEnd {
    PieceFull,        // as many bytes as asked
    PieceAtImageEnd,  // short at or past the image's size, or where no size is told
    PieceReadFailed,
    PieceEndedEarly,
    PieceStopped,
};

// The most that one read asks of the system. A stop is seen between two
// requests, and a drive or a share that hangs on one holds the run up for
// that one alone: a signal that the program catches cuts no request short,
// and the kernel splits a larger read into requests of this size that it
// sends one after another anyway. A scratch costs a failing request of it.
constexpr std::uint32_t READ_REQUEST_BYTES = 128 * 1024;

// The largest piece that a read may ask for: 512 blocks.
constexpr std::uint32_t MAX_PIECE_BYTES = 1024 * 1024;

struct Piece {
    // The bytes that count: all that came, or only the whole blocks of them
    // where a failure, an early end or the stop cut the piece short.
    std::uint32_t delivered;
    PieceEnd end;
    // Which of its blocks could not be read and were taken as zeros.
    std::uint64_t unreadable[MAX_PIECE_BYTES / BLOCK_SIZE / 64];
};

void MarkUnreadable(Piece* piece, std::uint32_t block);
// How many of the blocks of [from, to), bytes of the piece, were taken as zeros.
std::uint32_t UnreadableIn(const Piece& piece, std::uint32_t from, std::uint32_t to);

struct ImageReader {
    BlockFile file;
    const ImageRules* rules;
    ReadCounts* counts;
    const std::atomic<bool>* stopRequested;
    bool mediumFailed;  // the last read that failed did so on the medium (ReadFailedOnTheMedium)
};

// Reads the next piece of `capacity` bytes (MAX_PIECE_BYTES at most) into
// `buffer`, from where the counts' position stands, as the rules say.
Piece ReadPiece(ImageReader* reader, unsigned char* buffer, std::uint32_t capacity);

// The stop request, or a stop that came with what `file` just did.
bool StopSeen(const ImageReader& reader);
bool StopCameWith(const ImageReader& reader, BlockFile file);
