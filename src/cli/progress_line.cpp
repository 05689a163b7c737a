// Formatting of the progress line, by hand so that it is the same in every
// locale and on every platform, with 64-bit counts throughout.
#include "progress_line.h"

#include "cli_texts.h"

namespace {

const char SEPARATOR[] = " | ";

// "512 Б", "1,5 ГиБ": binary units, one decimal, cut rather than rounded.
std::string FormatSize(std::uint64_t bytes)
{
    if (bytes < 1024) return FormatCount(bytes) + " " + TEXT_UNITS[0];
    int unit = 1;
    std::uint64_t unitBytes = 1024;
    while (unit < 4 && bytes / unitBytes >= 1024) {
        ++unit;
        unitBytes *= 1024;
    }
    std::uint64_t whole = bytes / unitBytes;
    std::uint64_t tenth = (bytes % unitBytes) * 10 / unitBytes;
    return FormatCount(whole) + "," + FormatCount(tenth) + " " + TEXT_UNITS[unit];
}

std::string TwoDigits(std::uint64_t n)
{
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// "0:00:19", "12:34:56".
std::string FormatDuration(std::uint64_t seconds)
{
    return FormatCount(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
           TwoDigits(seconds % 60);
}

std::string FormatPercent(std::uint64_t done, std::uint64_t size)
{
    // 100% only at the very end; a double keeps the product of large counts from overflowing.
    std::uint64_t percent = 100;
    if (done < size) {
        percent = static_cast<std::uint64_t>(100.0 * static_cast<double>(done) / static_cast<double>(size));
        if (percent > 99) percent = 99;
    }
    std::string text = FormatCount(percent) + "%";
    return std::string(4 - text.size(), ' ') + text;
}

}  // namespace

std::string FormatCount(std::uint64_t count)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    std::string text;
    while (n > 0) text += digits[--n];
    return text;
}

std::string FormatProgressLine(const ProgressFigures& figures)
{
    std::string line;
    if (figures.imageSize > 0) {
        line += FormatPercent(static_cast<std::uint64_t>(figures.imageDone),
                              static_cast<std::uint64_t>(figures.imageSize));
    }
    if (figures.copied >= 0) {
        if (!line.empty()) line += SEPARATOR;
        line += std::string(TEXT_COPIED) + " " + FormatSize(static_cast<std::uint64_t>(figures.copied));
    }
    if (figures.bytesPerSecond >= 0) {
        if (!line.empty()) line += SEPARATOR;
        line += FormatSize(static_cast<std::uint64_t>(figures.bytesPerSecond)) + TEXT_PER_SECOND;
    }
    if (figures.seconds >= 0) {
        if (!line.empty()) line += SEPARATOR;
        line += std::string(figures.final ? TEXT_TIME_TAKEN : TEXT_TIME_LEFT) + " " +
                FormatDuration(static_cast<std::uint64_t>(figures.seconds));
    }
    return line;
}
