// The search for the first video pack and the copy from there to the end of the image.
#include "block_copier.h"

#include <cstring>

namespace {

bool IsMarkerBlock(const unsigned char* block, std::uint32_t delivered)
{
    return delivered >= sizeof PACK_START_CODE &&
           std::memcmp(block, PACK_START_CODE, sizeof PACK_START_CODE) == 0;
}

bool WriteCounted(BlockFile videoFile, const unsigned char* bytes, std::uint32_t count, CopyCounts* counts)
{
    std::uint32_t written = 0;
    bool ok = WriteBytes(videoFile, bytes, count, &written);
    counts->bytesWritten.fetch_add(written, std::memory_order_relaxed);
    return ok;
}

// With videoOnly: the whole blocks of [from, to) that are packs, a run of
// them in one write; what is left out is counted.
bool WritePacks(BlockFile videoFile, const unsigned char* buffer, std::uint32_t from, std::uint32_t to,
                CopyCounts* counts)
{
    std::uint32_t runFrom = from;
    std::uint32_t at = from;
    for (; to - at >= BLOCK_SIZE; at += BLOCK_SIZE) {
        if (IsMarkerBlock(buffer + at, BLOCK_SIZE)) continue;
        if (at > runFrom && !WriteCounted(videoFile, buffer + runFrom, at - runFrom, counts)) return false;
        counts->leftOutBytes.fetch_add(BLOCK_SIZE, std::memory_order_relaxed);
        runFrom = at + BLOCK_SIZE;
    }
    if (at > runFrom && !WriteCounted(videoFile, buffer + runFrom, at - runFrom, counts)) return false;
    counts->leftOutBytes.fetch_add(to - at, std::memory_order_relaxed);
    return true;
}

// The piece's bytes [from, to) as the rules want them written.
bool WriteFrom(BlockFile videoFile, const unsigned char* buffer, std::uint32_t from, std::uint32_t to,
               const CopyRules& rules, CopyCounts* counts)
{
    if (rules.videoOnly) return WritePacks(videoFile, buffer, from, to, counts);
    return WriteCounted(videoFile, buffer + from, to - from, counts);
}

// What a piece that ended otherwise than full leaves of the run.
ExtractResult EndOfRun(PieceEnd end, ExtractResult atImageEnd)
{
    switch (end) {
    case PieceReadFailed: return ReadFailed;
    case PieceEndedEarly: return ImageEndedEarly;
    case PieceStopped: return Stopped;
    case PieceAtImageEnd:
    case PieceFull: break;
    }
    return atImageEnd;
}

}  // namespace

bool FindVideo(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
               CopyCounts* counts, VideoStart* start, const std::atomic<bool>& stopRequested, ExtractResult* ended)
{
    ImageReader reader = {imageFile, &rules.image, &counts->read, &stopRequested, false};
    // An image that tells no size (a pipe) hands over its blocks as its
    // writer puts them in: each is searched as it arrives, in its place in
    // the buffer, so that the video is found as soon as it is there, also by
    // a stop that comes while the rest has not. A file or a disk delivers a
    // piece at once.
    std::uint32_t step = rules.image.imageSize < 0 ? BLOCK_SIZE : capacity;
    std::uint32_t filled = 0;
    bool lastBlockUnreadable = false;  // of the piece before
    for (;;) {
        if (filled + step > capacity) filled = 0;
        Piece piece = ReadPiece(&reader, buffer + filled, step);
        // A stop during the search writes nothing, wherever the video begins.
        if (piece.end == PieceStopped) {
            *ended = Stopped;
            return false;
        }
        // Only the first four bytes of each block are looked at. A read fills
        // the piece unless the image ends, so every piece begins on a block
        // boundary of the image.
        for (std::uint32_t at = 0; at < piece.delivered; at += BLOCK_SIZE) {
            // videoOnly writes whole packs alone, so a short last block that
            // begins like one is no video there: it would be left out.
            std::uint32_t rest = piece.delivered - at;
            if (rules.videoOnly && rest < BLOCK_SIZE) break;
            if (IsMarkerBlock(buffer + filled + at, rest)) {
                Piece found = piece;
                found.delivered += filled;
                *start = {filled + at, found};
                counts->videoStart = counts->read.position.load() - piece.delivered + at;
                counts->startMayBeUnread = at == 0 ? lastBlockUnreadable : UnreadableIn(piece, at - BLOCK_SIZE, at) > 0;
                return true;
            }
        }
        // A piece that came up short at the image's end ends the search, as
        // it ends the copy: a read after it would be out of step with the
        // blocks of a file that grows meanwhile.
        if (piece.end != PieceFull) {
            *ended = EndOfRun(piece.end, NoVideoFound);
            return false;
        }
        lastBlockUnreadable = UnreadableIn(piece, piece.delivered - BLOCK_SIZE, piece.delivered) > 0;
        filled += piece.delivered;
    }
}

ExtractResult CopyVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                        const CopyRules& rules, CopyCounts* counts, VideoStart start,
                        const std::atomic<bool>& stopRequested)
{
    // The marker block is the output's first block, and a short read (the
    // image's tail, possibly empty) is written as it is and ends the copy.
    ImageReader reader = {imageFile, &rules.image, &counts->read, &stopRequested, false};
    std::uint32_t from = start.at;
    Piece piece = start.piece;
    counts->copying.store(true);
    for (;;) {
        // A piece that the stop cut short keeps its whole blocks; a full one
        // whose write the stop comes before is not written.
        if (piece.end != PieceStopped && StopSeen(reader)) return Stopped;
        if (piece.delivered > from && !WriteFrom(videoFile, buffer, from, piece.delivered, rules, counts)) {
            return StopCameWith(reader, videoFile) ? Stopped : WriteFailed;
        }
        counts->unreadableInVideo.fetch_add(UnreadableIn(piece, from, piece.delivered));
        if (piece.end != PieceFull) return EndOfRun(piece.end, VideoCopied);
        piece = ReadPiece(&reader, buffer, capacity);
        from = 0;
    }
}

namespace {

// Where the walk of a split copy goes: the recording it writes, or nowhere
// while it passes over menus to the first recording.
struct RecordingWalk {
    ImageReader reader;
    BlockFile videoFile;
    bool writing;
    RecordingTrack* track;
    CopyCounts* counts;
};

// The run of packs [from, to) of the recording being written, in one write.
bool WriteRun(RecordingWalk* walk, const unsigned char* buffer, std::uint32_t from, std::uint32_t to)
{
    if (!walk->writing || to == from) return true;
    return WriteCounted(walk->videoFile, buffer + from, to - from, walk->counts);
}

// The walk from `*start`, piece by piece as CopyVideo reads: each pack block
// taken into the track, those of the recording written, everything else
// (blocks that are no packs, menus, a short last block) left out; up to the
// first block of a recording other than the one written, where it returns
// true with `*start` there, or to the end of the copy, where it returns
// false with `*ended`.
bool WalkRecordings(RecordingWalk* walk, unsigned char* buffer, std::uint32_t capacity, VideoStart* start,
                    ExtractResult* ended)
{
    CopyCounts* counts = walk->counts;
    std::uint32_t from = start->at;
    Piece piece = start->piece;
    bool first = true;
    for (;;) {
        // As in CopyVideo: a full piece whose write the stop comes before is not written.
        if (piece.end != PieceStopped && StopSeen(walk->reader)) {
            *ended = Stopped;
            return false;
        }
        std::uint32_t runFrom = from;
        std::uint32_t at = from;
        bool written = true;
        for (; written && piece.delivered - at >= BLOCK_SIZE; at += BLOCK_SIZE, first = false) {
            const unsigned char* block = buffer + at;
            if (!IsMarkerBlock(block, BLOCK_SIZE)) {
                written = WriteRun(walk, buffer, runFrom, at);
                counts->leftOutBytes.fetch_add(BLOCK_SIZE, std::memory_order_relaxed);
                runFrom = at + BLOCK_SIZE;
                continue;
            }
            PackFacts pack = ReadPack(block);
            PackPlace place = PlaceOf(*walk->track, pack);
            // The recording that this walk writes begins at its first block.
            if (place == RecordingBegins && !(first && walk->writing)) {
                written = WriteRun(walk, buffer, runFrom, at);
                if (!written) break;
                if (walk->writing) counts->unreadableInVideo.fetch_add(UnreadableIn(piece, from, at));
                *start = {at, piece};
                return true;
            }
            TakePack(walk->track, pack, place);
            if (place == MenuBegins) counts->menusLeftOut.fetch_add(1, std::memory_order_relaxed);
            if (walk->track->menu || !walk->writing) {
                written = WriteRun(walk, buffer, runFrom, at);
                counts->leftOutBytes.fetch_add(BLOCK_SIZE, std::memory_order_relaxed);
                runFrom = at + BLOCK_SIZE;
            }
        }
        if (!written || !WriteRun(walk, buffer, runFrom, at)) {
            *ended = StopCameWith(walk->reader, walk->videoFile) ? Stopped : WriteFailed;
            return false;
        }
        if (walk->writing) counts->unreadableInVideo.fetch_add(UnreadableIn(piece, from, piece.delivered));
        counts->leftOutBytes.fetch_add(piece.delivered - at, std::memory_order_relaxed);
        if (piece.end != PieceFull) {
            *ended = EndOfRun(piece.end, VideoCopied);
            return false;
        }
        piece = ReadPiece(&walk->reader, buffer, capacity);
        from = 0;
    }
}

}  // namespace

bool FindRecording(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
                   CopyCounts* counts, RecordingTrack* track, VideoStart* start,
                   const std::atomic<bool>& stopRequested, ExtractResult* ended)
{
    if (!FindVideo(imageFile, buffer, capacity, rules, counts, start, stopRequested, ended)) return false;
    RecordingWalk walk = {{imageFile, &rules.image, &counts->read, &stopRequested, false}, 0, false, track, counts};
    // Menus at the start are passed over; a disc with menus alone holds no video.
    if (WalkRecordings(&walk, buffer, capacity, start, ended)) return true;
    if (*ended == VideoCopied) *ended = NoVideoFound;
    return false;
}

bool CopyRecording(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                   const CopyRules& rules, CopyCounts* counts, RecordingTrack* track, VideoStart* start,
                   const std::atomic<bool>& stopRequested, ExtractResult* ended)
{
    counts->copying.store(true);
    counts->recordings.fetch_add(1);
    RecordingWalk walk = {{imageFile, &rules.image, &counts->read, &stopRequested, false}, videoFile, true, track, counts};
    return WalkRecordings(&walk, buffer, capacity, start, ended);
}

ExtractResult ExtractVideo(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                           const CopyRules& rules, CopyCounts* counts, const std::atomic<bool>& stopRequested)
{
    VideoStart start = {};
    ExtractResult ended = NoVideoFound;
    if (!FindVideo(imageFile, buffer, capacity, rules, counts, &start, stopRequested, &ended)) return ended;
    return CopyVideo(imageFile, videoFile, buffer, capacity, rules, counts, start, stopRequested);
}
