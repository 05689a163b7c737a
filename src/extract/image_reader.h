// Reading the image piece by piece: where it really ends, what a read error
// leaves of a piece, and the blocks read past when they cannot be read.
#pragma once

#include "block_copier.h"

struct ImageReader {
    BlockFile file;
    const CopyRules* rules;
    CopyCounts* counts;
    const std::atomic<bool>* stopRequested;
    std::uint64_t position;  // of the image's next byte to read, from where the copier started
};

struct Piece {
    // The bytes that count: all that came, or only the whole blocks of them
    // where a failure, an early end or the stop cut the piece short.
    std::uint32_t delivered;
    PieceEnd end;
};

// Reads the next piece of `capacity` bytes into `buffer`, as CopyRules say.
Piece ReadPiece(ImageReader* reader, unsigned char* buffer, std::uint32_t capacity);

bool StopSeen(const ImageReader& reader);
