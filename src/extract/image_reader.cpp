// The image's pieces, read in requests that a stop can come between: reads
// tried once more where they end short of the image's size, a piece that a
// scratch fails read again block by block up to it, and with skipBad the
// scratch read past and its edges read back from both sides.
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

bool Sized(const ImageReader& r)
{
    return r.rules->imageSize >= 0;
}

bool ShortOfSize(const ImageReader& r)
{
    return Sized(r) && PositionOf(r) < static_cast<std::uint64_t>(r.rules->imageSize);
}

// Reads until `want` bytes are in, the image ends, a read fails or the stop
// comes, in requests of READ_REQUEST_BYTES at most. A file's size is known when
// it is opened, so a read that ends short of it is tried once more from
// where it stopped: a drive or a share may deliver less than asked, and a
// read that brings nothing then is an early end, never the image's end. A
// failure notes whether the medium failed, and where its request would have
// ended (`*requestEnd`, counted like `*got`).
PieceEnd ReadUpTo(ImageReader* r, unsigned char* buffer, std::uint32_t want, std::uint32_t* got,
                  std::uint32_t* requestEnd = nullptr)
{
    *got = 0;
    bool triedAgain = false;
    for (;;) {
        if (StopSeen(*r)) return PieceStopped;
        std::uint32_t ask = want - *got < READ_REQUEST_BYTES ? want - *got : READ_REQUEST_BYTES;
        std::uint32_t asked = *got;
        std::uint32_t n = 0;
        bool read = ReadBytes(r->file, buffer + *got, ask, &n);
        if (!read) r->mediumFailed = ReadFailedOnTheMedium();
        *got += n;
        MoveBy(r, n);
        if (!read) {
            if (requestEnd != nullptr) *requestEnd = asked + ask;
            return StopCameWith(*r, r->file) ? PieceStopped : PieceReadFailed;
        }
        if (*got == want) return PieceFull;
        if (n == ask) continue;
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

// One block at `at` of the image, at most the image's size; `*n` the bytes
// it gave.
PieceEnd ReadBlock(ImageReader* r, unsigned char* into, std::uint64_t at, std::uint32_t* n)
{
    *n = 0;
    if (!SeekTo(r, at)) {
        r->mediumFailed = false;
        return PieceReadFailed;
    }
    return ReadUpTo(r, into, BLOCK_SIZE, n);
}

// The bytes of the image from `at` to its end, at most `most`.
std::uint32_t LeftOfImage(const ImageReader& r, std::uint64_t at, std::uint32_t most)
{
    std::uint64_t size = static_cast<std::uint64_t>(r.rules->imageSize);
    if (at >= size) return 0;
    return size - at < most ? static_cast<std::uint32_t>(size - at) : most;
}

// The blocks [from, to) of the piece that could not be read, taken as
// zeros, counted and marked in the piece, and the places of the first few kept.
void TakeAsZeros(ImageReader* r, unsigned char* buffer, std::uint64_t pieceStart, std::uint32_t from,
                 std::uint32_t to, Piece* piece)
{
    for (std::uint32_t at = from; at < to; at += BLOCK_SIZE) {
        std::uint32_t n = to - at < BLOCK_SIZE ? to - at : BLOCK_SIZE;
        std::memset(buffer + at, 0, n);
        std::uint64_t before = r->counts->unreadableBlocks.load();
        if (before == 0) r->counts->firstUnreadable = pieceStart + at;
        r->counts->unreadableBlocks.store(before + 1);
        r->counts->unreadableBytes.fetch_add(n);
        MarkUnreadable(piece, at / BLOCK_SIZE);
    }
}

// Without skipBad: a piece whose request the medium failed is read again a
// block at a time from the failing place, each block tried twice, so that
// every block before the first one that cannot be read is kept, whatever
// the size of the request that failed. `*got` is what came before.
PieceEnd ReadUpToTheScratch(ImageReader* r, unsigned char* buffer, std::uint32_t capacity, std::uint64_t pieceStart,
                            std::uint32_t* got)
{
    *got -= *got % BLOCK_SIZE;
    while (*got < capacity) {
        std::uint32_t n = 0;
        PieceEnd end = PieceReadFailed;
        for (int attempt = 0; attempt < 2 && end == PieceReadFailed && r->mediumFailed; ++attempt) {
            end = ReadBlock(r, buffer + *got, pieceStart + *got, &n);
        }
        *got += n;
        if (end != PieceFull) return end;
    }
    return PieceFull;
}

// A run of the piece that a failed request left unread.
struct Hole {
    std::uint32_t from;
    std::uint32_t to;
};
// Every failed request leaves one, and a request that came up short may
// leave the next on any block.
const int MOST_HOLES = MAX_PIECE_BYTES / BLOCK_SIZE + 1;

// A DVD's error-correction unit: a drive fails these 16 blocks together.
// Between two failing blocks further apart than this, a good unit may lie.
const std::uint32_t PROBE_BYTES = 16 * BLOCK_SIZE;

bool FailedOnTheMedium(const ImageReader& r, PieceEnd end)
{
    return end == PieceReadFailed && r.mediumFailed;
}

// Reads the hole [from, to) of the piece again as a rescue tool's first
// pass trims one: a block at a time from its start until a block fails, and
// from its end back until one fails. The blocks between those two are taken
// as zeros without being tried one by one, so that a scratch of many blocks
// costs a few failing reads; only where they are far enough apart to hold a
// good unit of 16 blocks is the run between them swept once more, in
// requests of that size, and each of those that fails trimmed alike. A
// block at an edge has been tried twice by then, in its request and alone.
// PieceFull once the hole is done; otherwise the end that came instead (a
// device gone, the stop, an early end).
PieceEnd ReadHole(ImageReader* r, unsigned char* buffer, std::uint64_t pieceStart, std::uint32_t from,
                  std::uint32_t to, Piece* piece)
{
    std::uint32_t n = 0;
    PieceEnd edge = PieceFull;
    while (from < to && (edge = ReadBlock(r, buffer + from, pieceStart + from, &n)) == PieceFull) from += n;
    if (from >= to || edge == PieceAtImageEnd) return PieceFull;
    if (!FailedOnTheMedium(*r, edge)) return edge;
    // `from` fails; back from the end to the last block that fails.
    std::uint32_t last = (to - 1) / BLOCK_SIZE * BLOCK_SIZE;
    while (last > from) {
        PieceEnd back = ReadBlock(r, buffer + last, pieceStart + last, &n);
        if (FailedOnTheMedium(*r, back)) break;
        if (back != PieceFull && back != PieceAtImageEnd) return back;
        to = last;
        last -= BLOCK_SIZE;
    }
    std::uint32_t innerFrom = from + BLOCK_SIZE;
    if (last <= innerFrom || last - innerFrom <= PROBE_BYTES) {
        TakeAsZeros(r, buffer, pieceStart, from, to, piece);
        return PieceFull;
    }
    TakeAsZeros(r, buffer, pieceStart, from, innerFrom, piece);
    for (std::uint32_t at = innerFrom; at < last; at += PROBE_BYTES) {
        std::uint32_t probeTo = last - at < PROBE_BYTES ? last : at + PROBE_BYTES;
        std::uint32_t got = 0;
        PieceEnd probe = PieceReadFailed;
        r->mediumFailed = false;
        if (SeekTo(r, pieceStart + at)) probe = ReadUpTo(r, buffer + at, probeTo - at, &got);
        if (probe == PieceFull) continue;
        if (!FailedOnTheMedium(*r, probe)) return probe;
        // A probe of 16 blocks: what it leaves between its failing edges is
        // too short to hold a good unit, and is not swept again.
        probe = ReadHole(r, buffer, pieceStart, at + got - got % BLOCK_SIZE, probeTo, piece);
        if (probe != PieceFull) return probe;
    }
    TakeAsZeros(r, buffer, pieceStart, last, to, piece);
    return PieceFull;
}

// With skipBad, as a rescue tool's first pass reads: past a scratch first,
// request by request, each failing request leaving a hole, then back to each
// hole (ReadHole). `*got` is what came before the first failure, whose
// request ended at `requestEnd`.
PieceEnd ReadPastScratches(ImageReader* r, unsigned char* buffer, std::uint32_t capacity, std::uint64_t pieceStart,
                           std::uint32_t* got, std::uint32_t requestEnd, Piece* piece)
{
    Hole holes[MOST_HOLES];
    int holeCount = 0;
    std::uint32_t limit = LeftOfImage(*r, pieceStart, capacity);
    std::uint32_t holeFrom = *got - *got % BLOCK_SIZE;
    std::uint32_t holeTo = requestEnd < limit ? requestEnd : limit;
    PieceEnd end = PieceReadFailed;
    // Past the scratches, up to the piece's end. Holes are never joined: two
    // requests that fail side by side may each hold good blocks at their
    // far ends.
    for (;;) {
        holes[holeCount++] = {holeFrom, holeTo};
        end = PieceFull;
        *got = holeTo;
        if (holeTo >= capacity || holeTo >= limit) break;
        std::uint32_t n = 0;
        std::uint32_t failedRequestEnd = 0;
        if (!SeekTo(r, pieceStart + holeTo)) {
            end = PieceReadFailed;
            r->mediumFailed = false;
        } else {
            end = ReadUpTo(r, buffer + holeTo, capacity - holeTo, &n, &failedRequestEnd);
        }
        *got = holeTo + n;
        if (!FailedOnTheMedium(*r, end) || holeCount == MOST_HOLES) break;
        holeFrom = *got - *got % BLOCK_SIZE;
        std::uint32_t next = holeTo + failedRequestEnd;
        holeTo = next < limit ? next : limit;
    }
    // A device that has gone, a stop or an early end: only what came before
    // the first hole is in hand.
    if (end != PieceFull && end != PieceAtImageEnd) {
        *got = holes[0].from;
        return end;
    }
    std::uint32_t pieceEnd = *got;
    for (int h = 0; h < holeCount; ++h) {
        PieceEnd hole = ReadHole(r, buffer, pieceStart, holes[h].from, holes[h].to, piece);
        if (hole != PieceFull) {
            // Gone or stopped in the middle: what is whole before this hole stays.
            *got = holes[h].from;
            return hole;
        }
    }
    *got = pieceEnd;
    SeekTo(r, pieceStart + pieceEnd);
    return pieceEnd < capacity ? PieceAtImageEnd : PieceFull;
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

void MarkUnreadable(Piece* piece, std::uint32_t block)
{
    piece->unreadable[block / 64] |= std::uint64_t(1) << (block % 64);
}

std::uint32_t UnreadableIn(const Piece& piece, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t count = 0;
    for (std::uint32_t block = from / BLOCK_SIZE; block * BLOCK_SIZE < to; ++block) {
        if ((piece.unreadable[block / 64] >> (block % 64) & 1) != 0) ++count;
    }
    return count;
}

Piece ReadPiece(ImageReader* reader, unsigned char* buffer, std::uint32_t capacity)
{
    std::uint64_t pieceStart = PositionOf(*reader);
    Piece piece = {};
    std::uint32_t requestEnd = 0;
    piece.end = ReadUpTo(reader, buffer, capacity, &piece.delivered, &requestEnd);
    // Only a medium that failed has anything to read past, and only a file
    // or a disk can be read again from a place.
    if (piece.end == PieceReadFailed && reader->mediumFailed && Sized(*reader)) {
        if (reader->rules->skipBad) {
            piece.end = ReadPastScratches(reader, buffer, capacity, pieceStart, &piece.delivered, requestEnd, &piece);
        } else if (capacity > BLOCK_SIZE) {
            piece.end = ReadUpToTheScratch(reader, buffer, capacity, pieceStart, &piece.delivered);
        }
    }
    if (piece.end == PieceReadFailed || piece.end == PieceEndedEarly || piece.end == PieceStopped) {
        piece.delivered -= piece.delivered % BLOCK_SIZE;
    }
    return piece;
}
