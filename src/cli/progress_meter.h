// The progress line while the copier runs: a thread that looks at the image's
// position and the output's size a few times a second, so that the copier
// itself knows nothing of it.
#pragma once

#include "files.h"

// Starts the live line when standard error is a terminal. Where no thread
// can be had for it, the run goes on without it, and ends with one line.
void StartProgress(const ImageFile& image, const OutputFile& video);

// From the copier's thread, once the marker block is in hand: the line
// turns from the search to the copy.
void NoteVideoFound();

// After the copier has returned and before the files are closed: ends the
// live line and writes the final one. After a stop, a live line stuck in
// its write (a stalled terminal) is not waited for, and no line is added.
void FinishProgress(bool stopped);
