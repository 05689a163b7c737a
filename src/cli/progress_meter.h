// The progress line while the copier runs: a thread that looks at the image's
// position and the copier's counts a few times a second, so that the copier
// itself knows nothing of it.
#pragma once

#include <atomic>

#include "block_copier.h"
#include "files.h"

// Starts the live line when standard error is a terminal. Where no thread
// can be had for it, the run goes on without it, and ends with one line.
// Once `stopRequested` is set the live line draws nothing more. `counts`
// tell what the copier wrote, left out as `rules` asked, and could not read.
void StartProgress(const ImageFile& image, const CopyRules& rules, const std::atomic<bool>& stopRequested,
                   const CopyCounts& counts);

// From the copier's thread, once the marker block is in hand: the line
// turns from the search to the copy.
void NoteVideoFound();

// After the copier has returned: ends the live line, writing nothing. A live
// line stuck in its write (a stalled terminal) is waited for until a stop
// comes, and then for STOP_PATIENCE_MS only.
void EndLiveLine();

// Then, before the files are closed: the final line, with the share of the
// image only after a copy that ran to the image's end. After a live line
// that was left stuck, only a line break, so that messages start afresh.
void PutFinalLine(bool videoCopied);

// On another thread, as the program is ended at once: the live line stops
// being drawn and the next message starts on a line of its own.
void LeaveLiveLine();
