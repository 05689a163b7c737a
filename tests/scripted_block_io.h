// An in-memory image and output for the copier, which fail, end early or ask to stop on cue.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

constexpr std::uint64_t NOWHERE = UINT64_MAX;

struct BlockScript {
    std::vector<unsigned char> image;   // what reads deliver, front to back
    std::vector<unsigned char> growth;  // added to the image after the first read that came up short,
    int growAfterRead = 0;              // or after the n-th read when this is set
    std::vector<unsigned char> output;  // what writes received
    int failReadAt = 0;     // the n-th read (from 1) fails, delivering nothing; 0 = never
    // A scratch: bytes [failFrom, failTo) cannot be read. A read that reaches
    // it delivers what lies before it and fails, as a drive does; one that
    // starts in it fails at once. After `recoverAfter` failures it reads
    // fine (0: never).
    std::uint64_t failFrom = NOWHERE;
    std::uint64_t failTo = NOWHERE;
    int recoverAfter = 0;
    bool failWholeRead = false;  // a read that touches the scratch fails whole, as some drives fail a command
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moreScratches;  // alike, never recovering
    int goneFromRead = 0;   // from the n-th read on, every read fails as a device that has gone (0: never)
    std::uint64_t shortOnceAt = NOWHERE;  // the first read that reaches it stops there; later ones go on
    bool stopWithShortOnce = false;       // and the stop request is raised as that read returns
    std::uint64_t endAt = NOWHERE;        // reads deliver nothing from here on, whatever the size says
    int shrinkAfterRead = 0;              // after the n-th read the image is cut to shrinkTo bytes
    std::uint64_t shrinkTo = 0;
    int failWriteAt = 0;    // the n-th write fails
    int shortWriteAt = 0;   // the n-th write takes one byte less than asked
    int stopAfterRead = 0;  // the stop request is raised once the n-th read returns
    int stopAfterWrite = 0;
    int reads = 0;
    int failedReads = 0;
    int writes = 0;
    int seeks = 0;
    std::uint64_t readPosition = 0;
    bool lastFailureGone = false;
    std::atomic<bool> stopRequested{false};
};

// The script that ReadBytes, WriteBytes and SeekBytes act on.
extern BlockScript* activeScript;

// Makes `script` the active one for as long as this lives.
class ScriptInUse {
public:
    explicit ScriptInUse(BlockScript& script) { activeScript = &script; }
    ~ScriptInUse() { activeScript = nullptr; }
    ScriptInUse(const ScriptInUse&) = delete;
    ScriptInUse& operator=(const ScriptInUse&) = delete;
};
