// Finds where the video begins in a disc image and copies it from there to the image's end.
#pragma once

#include <atomic>
#include <cstdint>

#include "image_reader.h"
#include "packs.h"

// Every pack of an MPEG-2 program stream begins with these four bytes.
constexpr unsigned char PACK_START_CODE[4] = {0x00, 0x00, 0x01, 0xBA};

// How long a front end waits, once it has asked the copier to stop, for
// what may still come: the window for its worker to end, the command line
// for the stop that a pipe's end brings with it, for a stalled reader of
// its messages and for the live line's last write. A copier that sees the
// stop at its next block ends within a few milliseconds, even on a slow
// disk; under Wine, Ctrl+C's handler was seen to start up to 5 ms after the
// end of a pipe whose writer the same Ctrl+C ended, with every core busy.
// This leaves room for a much slower system and is still too short for a
// user to notice; what has not come by then is left behind.
constexpr unsigned STOP_PATIENCE_MS = 200;

enum ExtractResult {
    VideoCopied,      // a marker block was found and the image copied to its end
    NoVideoFound,     // the image ended before any marker block; nothing written
    ReadFailed,       // a read failed; the output holds the whole blocks read before it
    ImageEndedEarly,  // the reads ended short of the image's size, also when tried once more;
                      // the output holds the whole blocks read before that
    WriteFailed,      // a write failed or fell short (a full disk)
    Stopped,          // the stop request was seen; the output holds whole blocks
    OutputTaken,      // another program removed the output or put another file at its path meanwhile
};

// How the caller wants the image read and the video written.
struct CopyRules {
    ImageRules image;
    // From the marker block on, only the whole blocks that begin with the
    // pack start code are written, each run of them in one write: on a DVD
    // they are its video files, joined in the disc's order, and nothing
    // else. The rest (the disc's other files, its file system, an image's
    // footer, a short last block, blocks taken as zeros) is left out, and a
    // short last block is no marker either.
    bool videoOnly = false;
};

// What the copier has done so far; the atomic counts are safe to read on
// another thread, and are the one account of the run that its front end reads.
struct CopyCounts {
    ReadCounts read;
    std::atomic<bool> copying{false};                // the marker block is in hand and the output touched
    std::atomic<bool> outputEmptied{false};          // an existing output was emptied for the copy
    std::atomic<std::uint64_t> bytesWritten{0};      // to the output, also by a write that then failed
    std::atomic<std::uint64_t> leftOutBytes{0};      // that videoOnly did not write
    std::atomic<std::uint64_t> menusLeftOut{0};      // that a split copy passed over
    std::atomic<std::uint64_t> recordings{0};        // that a split copy began to write
    // Unreadable blocks from the video's first block on, which the output
    // holds as zeros (or, as videoOnly leaves them out, lacks).
    std::atomic<std::uint64_t> unreadableInVideo{0};
    std::uint64_t videoStart = 0;  // where the video's first block lies, from where the copier started
    // The block just before the video's first was taken as zeros: a video's
    // blocks all begin like its first, so the video may have begun there.
    // One further back, with a readable block between, cannot have been its start.
    bool startMayBeUnread = false;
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

// Where the search left the video's first block: at `at` in the buffer,
// whose piece is `piece`.
struct VideoStart {
    std::uint32_t at;
    Piece piece;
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

// A split copy: each recording in a file of its own, the menus left out,
// only the whole blocks that are packs written (as videoOnly writes, which
// the rules must ask for). `track` follows the recordings through the
// calls. FindRecording searches as FindVideo does and passes over the menus
// that come first; it returns true with `*start` at the first block of the
// first recording, or false with `*ended` as FindVideo's. CopyRecording then
// writes the recording that begins at `*start` to `videoFile`, up to where
// the next one begins, passing over the menus between them: it returns true
// with `*start` there, and `track` still telling of the recording just
// written, or false at the end of the copy, with `*ended` as CopyVideo's.
bool FindRecording(BlockFile imageFile, unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
                   CopyCounts* counts, RecordingTrack* track, VideoStart* start,
                   const std::atomic<bool>& stopRequested, ExtractResult* ended);
bool CopyRecording(BlockFile imageFile, BlockFile videoFile, unsigned char* buffer, std::uint32_t capacity,
                   const CopyRules& rules, CopyCounts* counts, RecordingTrack* track, VideoStart* start,
                   const std::atomic<bool>& stopRequested, ExtractResult* ended);
