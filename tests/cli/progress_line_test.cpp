// The progress line's figures, above all counts that 32 bits cannot hold,
// the search told from the copy, and lines cut to the terminal's width.
#include <gtest/gtest.h>

#include "report.h"
#include "progress.h"

namespace {

const std::int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;
const bool SEARCH = true, COPY = false;

struct LineCase {
    ProgressFigures figures;
    std::size_t width;
    const char* expected;
    const char* shorterUnits = nullptr;  // where Windows' shorter units let more fields fit
};

const LineCase kCases[] = {
    // The start: nothing read or measured yet.
    {{SEARCH, 0, 10 * GiB, 0, -1, -1, false}, 0, "поиск видео | прочитано 0 Б из 10,0 ГиБ"},
    // A long search: how much is read, never a copy.
    {{SEARCH, 1536 * MiB, 4 * GiB, 0, 210 * MiB + 400 * KiB, 19, false}, 0,
     "поиск видео | прочитано 1,5 ГиБ из 4,0 ГиБ | 210,3 МиБ/с | осталось 0:00:19"},
    // A search that found nothing: what was read, nothing copied, and no 100% of anything.
    {{SEARCH, 6 * KiB, 6 * KiB, 0, MiB, 0, true}, 0, "прочитано 6,0 КиБ | скопировано 0 Б | 1,0 МиБ/с | прошло 0:00:00"},
    // Halfway through an image of 10 GiB.
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false}, 0,
     " 50% | скопировано 3,5 ГиБ | 200,0 МиБ/с | осталось 0:00:25"},
    // One byte short of the end is not yet 100%, and 4 GiB + 1 is not 1 byte.
    {{COPY, 5 * GiB - 1, 5 * GiB, 4 * GiB + 1, 1023, 4000, false}, 0,
     " 99% | скопировано 4,0 ГиБ | 1023 Б/с | осталось 1:06:40"},
    // An image that has grown past the size it had: not yet done.
    {{COPY, 5 * GiB + 1, 5 * GiB, 4 * GiB, 1023, -1, false}, 0, " 99% | скопировано 4,0 ГиБ | 1023 Б/с"},
    // The final line: the time taken.
    {{COPY, 6 * TiB, 6 * TiB, 5 * TiB + 103 * GiB, 150 * MiB + 100 * KiB, 3725, true}, 0,
     "100% | скопировано 5,1 ТиБ | 150,0 МиБ/с | прошло 1:02:05"},
    // --skip-bad: the blocks taken as zeros, in the search and in the copy.
    {{SEARCH, 1536 * MiB, 4 * GiB, 0, 210 * MiB, 19, false, 3}, 0,
     "поиск видео | прочитано 1,5 ГиБ из 4,0 ГиБ | нечитаемых блоков: 3 | 210,0 МиБ/с | осталось 0:00:19"},
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false, 10}, 0,
     " 50% | скопировано 3,5 ГиБ | нечитаемых блоков: 10 | 200,0 МиБ/с | осталось 0:00:25"},
    // An image without a size and an output that is not a file: no percentage, no copy count.
    {{COPY, 7 * GiB, -1, -1, 1536, -1, false}, 0, "1,5 КиБ/с"},
    {{SEARCH, 7 * GiB, -1, 0, 1536, -1, false}, 0, "поиск видео | прочитано 7,0 ГиБ | 1,5 КиБ/с"},
    // Narrow terminals: the last fields go first, and a first field that
    // does not fit is cut, between characters.
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false}, 40,
     " 50% | скопировано 3,5 ГиБ | 200,0 МиБ/с"},
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false}, 39, " 50% | скопировано 3,5 ГиБ",
     " 50% | скопировано 3,5 ГБ | 200,0 МБ/с"},
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false}, 9, " 50%"},
    {{COPY, 5 * GiB, 10 * GiB, 3 * GiB + 512 * MiB, 200 * MiB, 25, false}, 3, " 50"},
    {{SEARCH, 1536 * MiB, 4 * GiB, 0, 210 * MiB, 19, false}, 9, "поиск вид"},
};

const char NBSP[] = "\u00a0";

// `expected` with a size's space a no-break one, in the platform's units:
// the table is written with plain spaces, and in KiB, MiB, GiB and TiB as
// GNU tools name them, or in `units` (Windows' KB, MB, GB, TB and bytes).
std::string InPlatformUnits(std::string expected, const char* const units[5])
{
    for (int unit = 4; unit >= 0; --unit) {
        std::string from = std::string(" ") + units[unit];
        std::string to = NBSP + std::string(TEXT_UNITS[unit]);
        for (std::size_t at = expected.find(from); at != std::string::npos; at = expected.find(from, at + to.size())) {
            expected.replace(at, from.size(), to);
        }
    }
    return expected;
}

TEST(ProgressLine, Figures)
{
    const char* const binary[5] = {"Б", "КиБ", "МиБ", "ГиБ", "ТиБ"};
    for (const LineCase& c : kCases) {
        std::string line = FormatProgressLine(c.figures, c.width);
        bool shorter = c.shorterUnits != nullptr && std::string(TEXT_UNITS[3]) != "ГиБ";
        EXPECT_EQ(shorter ? InPlatformUnits(c.shorterUnits, TEXT_UNITS) : InPlatformUnits(c.expected, binary), line);
        if (c.width > 0) {
            EXPECT_LE(CharacterCount(line), c.width) << line;
        }
    }
}

// Counts in messages: their digits in groups of three and their word kept
// with them by no-break spaces, the word in the form Russian takes after
// the count.
TEST(MessageCounts, GroupsAndForms)
{
    const std::string nbsp = NBSP;
    struct {
        std::uint64_t count;
        std::string expected;
    } const cases[] = {
        {0, "0" + nbsp + "блоков"},
        {1, "1" + nbsp + "блок"},
        {2, "2" + nbsp + "блока"},
        {5, "5" + nbsp + "блоков"},
        {11, "11" + nbsp + "блоков"},
        {12, "12" + nbsp + "блоков"},
        {21, "21" + nbsp + "блок"},
        {22, "22" + nbsp + "блока"},
        {112, "112" + nbsp + "блоков"},
        {1001, "1" + nbsp + "001" + nbsp + "блок"},
        {2992128, "2" + nbsp + "992" + nbsp + "128" + nbsp + "блоков"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Counted(c.count, "блок", "блока", "блоков")) << c.count;
    }
    EXPECT_EQ("4" + nbsp + "294" + nbsp + "967" + nbsp + "297" + nbsp + "байт", CountOfBytes(4294967297ULL));
}

}  // namespace
