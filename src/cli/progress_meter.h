// The progress line while the copier runs: a thread that looks at the image's
// position and the output's size a few times a second, so that the copier
// itself knows nothing of it.
#pragma once

#include "files.h"

// Starts the live line when standard error is a terminal.
void StartProgress(const ImageFile& image, const OutputFile& video);

// After the copier has returned and before the files are closed: ends the
// live line and writes the final one.
void FinishProgress();
