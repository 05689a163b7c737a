// An in-memory image and output for the copier, which fail or ask to stop on cue.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct BlockScript {
    std::vector<unsigned char> image;   // what reads deliver, front to back
    std::vector<unsigned char> growth;  // added to the image after the first read that came up short
    std::vector<unsigned char> output;  // what writes received
    int failReadAt = 0;     // the n-th read (from 1) fails; 0 = never
    int failWriteAt = 0;    // the n-th write fails
    int shortWriteAt = 0;   // the n-th write takes one byte less than asked
    int stopAfterRead = 0;  // the stop request is raised once the n-th read returns
    int stopAfterWrite = 0;
    int reads = 0;
    int writes = 0;
    std::uint64_t readPosition = 0;
    std::atomic<bool> stopRequested{false};
};

// The script that ReadBytes and WriteBytes act on.
extern BlockScript* activeScript;

// Makes `script` the active one for as long as this lives.
class ScriptInUse {
public:
    explicit ScriptInUse(BlockScript& script) { activeScript = &script; }
    ~ScriptInUse() { activeScript = nullptr; }
    ScriptInUse(const ScriptInUse&) = delete;
    ScriptInUse& operator=(const ScriptInUse&) = delete;
};
