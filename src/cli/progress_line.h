// The one line that tells how far an extraction has come.
#pragma once

#include <cstdint>
#include <string>

struct ProgressFigures {
    std::int64_t imageDone;       // bytes of the image read so far
    std::int64_t imageSize;       // -1: unknown (no size to be had), no percentage then
    std::int64_t copied;          // bytes in the output; -1: unknown (not a plain file)
    std::int64_t bytesPerSecond;  // -1: not measured yet
    std::int64_t seconds;         // time left, or the time taken when `final`; -1: unknown
    bool final;
};

// "  37% | скопировано 1,5 ГиБ | 210,4 МиБ/с | осталось 0:00:19", leaving out
// what is unknown; the final line ends with the time taken instead.
std::string FormatProgressLine(const ProgressFigures& figures);

// Decimal digits of a count.
std::string FormatCount(std::uint64_t count);
