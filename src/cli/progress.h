// The progress line: how far an extraction has come, redrawn on a terminal
// a few times a second by a thread of its own that reads the copier's
// counts, so that the copier knows nothing of it; and the final line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_copier.h"
#include "files.h"

struct ProgressFigures {
    bool searching;               // no video found yet: nothing has been copied
    std::int64_t imageDone;       // bytes of the image read so far
    std::int64_t imageSize;       // -1: unknown (no size to be had), no percentage then
    std::int64_t copied;          // bytes in the output; -1: unknown (not a plain file)
    std::int64_t bytesPerSecond;  // -1: not measured yet
    std::int64_t seconds;         // time left, or the time taken when `final`; -1: unknown
    bool final;
    std::int64_t unreadableBlocks = 0;  // taken as zeros (--skip-bad); shown when there are any
    std::int64_t leftOut = -1;          // bytes that --video-only did not write; -1: no such option
    std::int64_t files = -1;            // --split: the recordings' files begun; -1: no such option
    std::int64_t menus = -1;            // --split: the menus left out
};

// "  37% | скопировано 1,5 ГиБ | 210,4 МиБ/с | осталось 0:00:19" while it
// copies, "поиск видео | прочитано 1,5 ГиБ из 4,0 ГиБ | ..." while it
// searches, leaving out what is unknown; the final line ends with the time
// taken instead, and after a search that found nothing says what was read
// and that nothing was copied. At most `width` characters (0: any): the fields at the end go first,
// and a first field that does not fit is cut.
std::string FormatProgressLine(const ProgressFigures& figures, std::size_t width);

// Starts the live line when standard error is a terminal. Where no thread
// can be had for it, the run goes on without it, and ends with one line.
// Once `stopRequested` is set the live line draws nothing more. `counts`
// tell what the copier read, wrote, left out as `rules` asked, and could
// not read, and with `split` the files and menus.
void StartProgress(const ImageFile& image, const CopyRules& rules, bool split, const std::atomic<bool>& stopRequested,
                   const CopyCounts& counts);

// After the copier has returned: ends the live line and blanks it, so that
// the messages start at the left. A live line stuck in its write (a stalled
// terminal) is waited for until a stop comes, and then for STOP_PATIENCE_MS
// only, and the messages start on a new line.
void EndLiveLine();

// Last of all, after the messages: the final line, whole at any width, with
// the share of the image only after a copy that ran to the image's end, and
// `before` it lines of their own (--split's files). Where standard error is
// no terminal (a log, a pipe), the line begins as a message about
// `outputPath` does, so that it tells which program and which output it is of.
void PutFinalLine(bool videoCopied, const char* outputPath, const std::vector<std::string>& before = {});

// On another thread, as the program is ended at once: the live line stops
// being drawn and the next message starts on a line of its own.
void LeaveLiveLine();

// ---- The thread that draws it, from progress_posix.cpp and progress_win32.cpp ----
// A thread of the platform's own that calls one function a few times a
// second: started without exceptions, and left behind rather than waited
// for when its call is stuck (in a write to a stalled terminal, say).

// Calls `tick` at once and then every `periodMs` milliseconds, on a thread
// that takes no signals. False when the system would not start the thread.
bool StartTicker(void (*tick)(), unsigned periodMs);

// No call of `tick` starts after this: the first was decided by StartTicker,
// and the thread decides each later one under a lock that this takes too. A
// call decided before may still be under way; AwaitTicker waits for it.
void EndTicker();

// After EndTicker: waits at most `patienceMs` milliseconds for a call under
// way to return. True once the thread is gone.
bool AwaitTicker(unsigned patienceMs);

// After EndTicker: the thread, still in its call, is left to itself.
void LeaveTicker();
