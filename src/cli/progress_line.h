// The one line that tells how far an extraction has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
};

// "  37% | скопировано 1,5 ГиБ | 210,4 МиБ/с | осталось 0:00:19" while it
// copies, "поиск видео | прочитано 1,5 ГиБ из 4,0 ГиБ | ..." while it
// searches, leaving out what is unknown; the final line ends with the time
// taken instead, and after a search that found nothing says only what was
// read. At most `width` characters (0: any): the fields at the end go first,
// and a first field that does not fit is cut.
std::string FormatProgressLine(const ProgressFigures& figures, std::size_t width);

// Decimal digits of a count.
std::string FormatCount(std::uint64_t count);

// "512 Б", "1,5 ГиБ": binary units, one decimal, cut rather than rounded.
std::string FormatSize(std::uint64_t bytes);

// How many characters a text of the build's character set shows on a terminal.
std::size_t CharacterCount(const std::string& text);
