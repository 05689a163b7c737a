// The image's pieces: reads tried once more where they end short of the
// image's size, and with skipBad the blocks that cannot be read taken as zeros.
#include "image_reader.h"

#include <cstring>

namespace {

std::uint64_t PositionOf(const ImageReader& r)
{
    return r.counts->position.load(std::memory_order_relaxed);
}

void MoveBy(ImageReader* r, std::uint32_t bytes)
{
    r->counts->position.store(PositionOf(*r) + bytes, std::memory_order_relaxed);
}

bool ShortOfSize(const ImageReader& r)
{
    return r.rules->imageSize >= 0 && PositionOf(r) < static_cast<std::uint64_t>(r.rules->imageSize);
}

// Reads until `want` bytes are in, the image ends, a read fails or the stop
// comes. A file's size is known when it is opened, so a read that ends
// short of it is tried once more from where it stopped: a drive or a share
// may deliver less than asked, and a read that brings nothing then is an
// early end, never the image's end.
PieceEnd ReadUpTo(ImageReader* r, unsigned char* buffer, std::uint32_t want, std::uint32_t* got)
{
    *got = 0;
    bool triedAgain = false;
    for (;;) {
        if (StopSeen(*r)) return PieceStopped;
        std::uint32_t n = 0;
        bool read = ReadBytes(r->file, buffer + *got, want - *got, &n);
        *got += n;
        MoveBy(r, n);
        if (!read) return StopCameWith(*r, r->file) ? PieceStopped : PieceReadFailed;
        if (*got == want) return PieceFull;
        // An end that comes with the stop may be the stop's doing: a pipe's
        // writer ended by the same Ctrl-C.
        if (StopCameWith(*r, r->file)) return PieceStopped;
        if (!ShortOfSize(*r)) return PieceAtImageEnd;
        if (n == 0 && triedAgain) return PieceEndedEarly;
        triedAgain = true;
    }
}

bool SeekTo(ImageReader* r, std::uint64_t at)
{
    r->counts->position.store(at, std::memory_order_relaxed);
    return SeekBytes(r->file, r->rules->imageStart + at);
}

// A block at `at` that could not be read, taken as zeros up to the image's
// size at most; the bytes taken (0 at or past the image's end).
std::uint32_t TakeAsZeros(ImageReader* r, unsigned char* block, std::uint64_t at)
{
    std::uint64_t size = static_cast<std::uint64_t>(r->rules->imageSize);
    std::uint32_t n = at >= size ? 0 : size - at < BLOCK_SIZE ? static_cast<std::uint32_t>(size - at) : BLOCK_SIZE;
    if (n == 0) return 0;
    std::memset(block, 0, n);
    std::uint64_t before = r->counts->unreadableBlocks.load();
    if (before < FIRST_UNREADABLE_KEPT) r->counts->firstUnreadable[before] = at;
    r->counts->unreadableBlocks.store(before + 1);
    r->counts->unreadableBytes.fetch_add(n);
    return n;
}

// The rest of a piece whose read failed, block by block from the failing
// place, each block tried twice; `*got` holds what came before the failure,
// of which the whole blocks are kept. The reads go on after a block taken
// as zeros, and the next piece is read from the end of this one.
PieceEnd RereadByBlocks(ImageReader* r, unsigned char* buffer, std::uint32_t capacity, std::uint64_t pieceStart,
                        std::uint32_t* got)
{
    *got -= *got % BLOCK_SIZE;
    while (*got < capacity) {
        std::uint64_t at = pieceStart + *got;
        std::uint32_t n = 0;
        PieceEnd end = PieceReadFailed;
        for (int attempt = 0; attempt < 2 && end == PieceReadFailed; ++attempt) {
            if (!SeekTo(r, at)) return PieceReadFailed;
            end = ReadUpTo(r, buffer + *got, BLOCK_SIZE, &n);
        }
        if (end == PieceReadFailed) {
            n = TakeAsZeros(r, buffer + *got, at);
            end = n == BLOCK_SIZE ? PieceFull : PieceAtImageEnd;
            if (!SeekTo(r, at + n)) return PieceReadFailed;
        }
        *got += n;
        if (end != PieceFull) return end;
    }
    return PieceFull;
}

}  // namespace

bool StopSeen(const ImageReader& reader)
{
    return reader.stopRequested->load(std::memory_order_relaxed);
}

bool StopCameWith(const ImageReader& reader, BlockFile file)
{
    if (StopSeen(reader)) return true;
    return reader.rules->stopCameWith != nullptr && reader.rules->stopCameWith(file);
}

Piece ReadPiece(ImageReader* reader, unsigned char* buffer, std::uint32_t capacity)
{
    std::uint64_t pieceStart = PositionOf(*reader);
    Piece piece = {0, PieceFull};
    piece.end = ReadUpTo(reader, buffer, capacity, &piece.delivered);
    if (piece.end == PieceReadFailed && reader->rules->skipBad) {
        piece.end = RereadByBlocks(reader, buffer, capacity, pieceStart, &piece.delivered);
    }
    if (piece.end == PieceReadFailed || piece.end == PieceEndedEarly || piece.end == PieceStopped) {
        piece.delivered -= piece.delivered % BLOCK_SIZE;
    }
    return piece;
}
