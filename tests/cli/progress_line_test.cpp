// The progress line's figures, above all counts that 32 bits cannot hold.
#include <gtest/gtest.h>

#include "progress_line.h"

namespace {

const std::int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;

struct LineCase {
    ProgressFigures figures;
    const char* expected;
};

const LineCase kCases[] = {
    // The start: nothing measured yet.
    {{0, 10 * GiB, 0, -1, -1, false}, "  0% | скопировано 0 Б"},
    // Halfway through an image of 10 GiB.
    {{5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false},
     " 50% | скопировано 3,5 ГиБ | 200,0 МиБ/с | осталось 0:00:25"},
    // One byte short of the end is not yet 100%, and 4 GiB + 1 is not 1 byte.
    {{5 * GiB - 1, 5 * GiB, 4 * GiB + 1, 1023, 4000, false},
     " 99% | скопировано 4,0 ГиБ | 1023 Б/с | осталось 1:06:40"},
    // The final line: the time taken.
    {{6 * TiB, 6 * TiB, 5 * TiB + 103 * GiB, 150 * MiB + 100 * KiB, 3725, true},
     "100% | скопировано 5,1 ТиБ | 150,0 МиБ/с | прошло 1:02:05"},
    // An image without a size and an output that is not a file: no percentage, no copy count.
    {{7 * GiB, -1, -1, 1536, -1, false}, "1,5 КиБ/с"},
};

TEST(ProgressLine, Figures)
{
    for (const LineCase& c : kCases) {
        EXPECT_EQ(c.expected, FormatProgressLine(c.figures));
    }
}

}  // namespace
