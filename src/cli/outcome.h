// What a run tells the user at its end, and the exit code it ends with.
#pragma once

#include <cstdint>

#include "block_copier.h"
#include "exit_codes.h"
#include "files.h"
#include "options.h"
#include "output_rules.h"

// The output was refused before anything was changed.
ExitCode TellOutputRefused(OutputVerdict verdict, int error, const Options& options);

// A stop that came while `path` was being opened (a FIFO waits there for its other end).
ExitCode TellStoppedAtOpen(const char* path);

// How a run that got as far as the copier ended, as the tidy-up left it.
struct RunEnd {
    ExtractResult result;
    int error;                      // the failed call's, for a read or write failure
    bool copying;                   // the video was found and the output touched
    std::int64_t written;           // bytes this run put in the output; -1 when that cannot be told
    bool outputTellsWritten;        // a file or a disk, which was there before when not created
    bool triedRemoval;              // the output was the run's own and empty, and its removal tried
    CreatedFileFate removal;
    int removalError;
    std::int64_t imageSizeAtOpen;   // for an image that ended early: had it shrunk?
    std::int64_t imageSizeNow;
    bool outputTakenMeanwhile;      // its path leads to another file by now, or to none
    const CopyCounts* counts;
};

ExitCode TellRunEnd(const Options& options, const RunEnd& end);
