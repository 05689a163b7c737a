// The copier's search, copy, failures and stops, against scripted reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "block_copier.h"
#include "image_builder.h"
#include "scripted_block_io.h"
#include "test_names.h"

namespace {

const char* ResultName(ExtractResult r)
{
    switch (r) {
    case VideoCopied: return "VideoCopied";
    case NoVideoFound: return "NoVideoFound";
    case ReadFailed: return "ReadFailed";
    case ImageEndedEarly: return "ImageEndedEarly";
    case WriteFailed: return "WriteFailed";
    case Stopped: return "Stopped";
    case OutputTaken: return "OutputTaken";
    }
    return "?";
}

// The image as a file whose size, when it was opened, was the script's
// image as it stands now; or with `sized` false as a pipe, which tells none.
CopyRules RulesOf(const BlockScript& script, bool sized = true, bool skipBad = false)
{
    return {{sized ? static_cast<std::int64_t>(script.image.size()) : -1, 0, skipBad}};
}

// The copier over the active script.
ExtractResult Extract(BlockScript& script, unsigned char* buffer, std::uint32_t capacity, const CopyRules& rules,
                      CopyCounts* counts = nullptr)
{
    CopyCounts ignored;
    return ExtractVideo(1, 2, buffer, capacity, rules, counts != nullptr ? counts : &ignored, script.stopRequested);
}

struct CopierCase {
    const char* name;
    std::string layout;
    std::size_t tailBytes;
    bool tailIsMarker;
    int failReadAt, failWriteAt, shortWriteAt, stopAfterRead, stopAfterWrite;
    ExtractResult expected;
    long outputFrom;      // offset in the image where the output begins; -1: nothing written
    std::size_t outputLength;  // bytes expected from there; SIZE_MAX: to the image's end
    // Reads expected in all, where the count is the point (no read after
    // the stop, a failure or a short block); ANY elsewhere.
    int reads;
    const char* growth = nullptr;  // blocks that the image grows by after its first short read
};

const std::size_t ALL = SIZE_MAX;
const int ANY = -1;

const CopierCase kCases[] = {
    // name                         layout  tail mark  fR fW sW sR sW   expected      from  length reads
    {"marker at block 0",           "M...",    0, false, 0, 0, 0, 0, 0, VideoCopied,     0, ALL,  ANY},
    {"start code off block starts", "o.o.",   10, false, 0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    ANY},
    {"empty image",                 "",        0, false, 0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    1},
    {"whole blocks, marker inside", "..M..",   0, false, 0, 0, 0, 0, 0, VideoCopied,  4096, ALL,  ANY},
    {"short tail copied as it is",  ".M...", 100, false, 0, 0, 0, 0, 0, VideoCopied,  2048, ALL,  ANY},
    {"plain blocks after marker",   "M.o.o",   0, false, 0, 0, 0, 0, 0, VideoCopied,     0, ALL,  ANY},
    {"marker is the short tail",    "...",   100, true,  0, 0, 0, 0, 0, VideoCopied,  6144, ALL,  4},
    {"3-byte tail is no marker",    "..",      3, true,  0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    ANY},
    // The image grows after a read that ended mid-block: the search ends
    // there, rather than read on out of step and take a pack that begins
    // 100 bytes into a block for the video's start.
    {"short block ends the search", "..",    100, false, 0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    3, "M.."},
    {"read fails in the search",    "..M..",   0, false, 2, 0, 0, 0, 0, ReadFailed,     -1, 0,    2},
    {"read fails mid-copy",         ".M....",  0, false, 4, 0, 0, 0, 0, ReadFailed,   2048, 4096, 4},
    {"write fails",                 "M....",   0, false, 0, 3, 0, 0, 0, WriteFailed,     0, 4096, 3},
    {"write falls short",           "M....",   0, false, 0, 0, 2, 0, 0, WriteFailed,     0, 4095, 2},
    {"stop seen before a write",    "M....",   0, false, 0, 0, 0, 3, 0, Stopped,         0, 4096, 3},
    {"stop seen in the search",     "...M.",   0, false, 0, 0, 0, 2, 0, Stopped,        -1, 0,    2},
    {"stop seen before a read",     "M....",   0, false, 0, 0, 0, 0, 2, Stopped,         0, 4096, 2},
    // A read or write that the stop cut short fails: that is the stop, not an error.
    {"read cut short by the stop",  "..M..",   0, false, 2, 0, 0, 2, 0, Stopped,        -1, 0,    2},
    {"read cut short in the copy",  "M....",   0, false, 3, 0, 0, 3, 0, Stopped,         0, 4096, 3},
    {"write cut short by the stop", "M....",   0, false, 0, 2, 0, 0, 2, Stopped,         0, 2048, 2},
    // A pipe's writer ended by the same Ctrl-C: its end is the stop, not the image's end.
    {"end reached after the stop",  "...",     0, false, 0, 0, 0, 4, 0, Stopped,        -1, 0,    4},
    {"copy's end after the stop",   "M..",     0, false, 0, 0, 0, 4, 0, Stopped,         0, 6144, 4},
};

// The case's image, growth and cues in `script`.
void SetUpScript(const CopierCase& c, BlockScript* script)
{
    script->image = BuildImage(c.layout, c.tailBytes, c.tailIsMarker);
    if (c.growth != nullptr) script->growth = BuildImage(c.growth);
    script->failReadAt = c.failReadAt;
    script->failWriteAt = c.failWriteAt;
    script->shortWriteAt = c.shortWriteAt;
    script->stopAfterRead = c.stopAfterRead;
    script->stopAfterWrite = c.stopAfterWrite;
}

// What the case's output must hold: the image's bytes from outputFrom on, so many of them.
std::vector<unsigned char> ExpectedOutput(const CopierCase& c, const BlockScript& script)
{
    std::vector<unsigned char> expected;
    if (c.outputFrom >= 0) {
        expected = TailFrom(script.image, static_cast<std::size_t>(c.outputFrom));
        if (c.outputLength != ALL) expected.resize(c.outputLength);
    }
    return expected;
}

bool FaultOrStop(const CopierCase& c)
{
    return c.failReadAt || c.failWriteAt || c.shortWriteAt || c.stopAfterRead || c.stopAfterWrite;
}

class CopierTable : public ::testing::TestWithParam<CopierCase> {};

TEST_P(CopierTable, ResultAndOutput)
{
    const CopierCase& c = GetParam();
    BlockScript script;
    SetUpScript(c, &script);
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];

    ExtractResult result = Extract(script, block, BLOCK_SIZE, RulesOf(script));

    EXPECT_STREQ(ResultName(c.expected), ResultName(result));
    std::vector<unsigned char> expected = ExpectedOutput(c, script);
    EXPECT_EQ(expected.size(), script.output.size());
    EXPECT_TRUE(expected == script.output) << "output differs from the image's bytes";
    if (c.reads != ANY) {
        EXPECT_EQ(c.reads, script.reads);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopierTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CopierCase>& info) {
                             return TestNameOf(info.param.name);
                         });

TEST(Copier, StopRaisedBeforehandTouchesNothing)
{
    BlockScript script;
    script.image = BuildImage("M..");
    script.stopRequested = true;
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    EXPECT_EQ(Stopped, Extract(script, block, BLOCK_SIZE, RulesOf(script)));
    EXPECT_EQ(0, script.reads);
    EXPECT_EQ(0, script.writes);
}

TEST(Copier, TheSearchAloneReadsUpToTheMarkerAndWritesNothing)
{
    BlockScript script;
    script.image = BuildImage("..M..", 10);
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    VideoStart start = {7, {7, PieceFull, {}}};
    ExtractResult ended = VideoCopied;
    CopyRules rules = RulesOf(script);
    CopyCounts counts;
    ASSERT_TRUE(FindVideo(1, block, BLOCK_SIZE, rules, &counts, &start, script.stopRequested, &ended));
    EXPECT_EQ(3, script.reads);
    EXPECT_EQ(0, script.writes);
    EXPECT_EQ(0u, start.at);
    EXPECT_EQ(BLOCK_SIZE, start.piece.delivered);
    EXPECT_TRUE(std::equal(block, block + BLOCK_SIZE, script.image.begin() + 2 * BLOCK_SIZE));

    // The copy goes on from there, the marker block first.
    EXPECT_EQ(VideoCopied, CopyVideo(1, 2, block, BLOCK_SIZE, rules, &counts, start, script.stopRequested));
    EXPECT_TRUE(TailFrom(script.image, 2 * BLOCK_SIZE) == script.output);
}

TEST(Copier, EveryCallMovesOneBlock)
{
    // One read and one write per block: the design's I/O pattern.
    BlockScript script;
    script.image = BuildImage("..M.....", 700);
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    ASSERT_EQ(VideoCopied, Extract(script, block, BLOCK_SIZE, RulesOf(script)));
    EXPECT_EQ(9, script.reads);   // 8 whole blocks and the 700-byte tail
    EXPECT_EQ(7, script.writes);  // the marker block, 5 more, the tail
}

TEST(Copier, LargePiecesCopyWhatBlocksCopy)
{
    // Every shape of image in the table that no fault or stop cuts short,
    // in pieces of 2, 3 and 8 blocks, as a file and as a pipe: the marker block may lie anywhere in
    // a piece, the image may end in any piece, and the output must be the
    // same bytes as block by block.
    for (const CopierCase& c : kCases) {
        if (FaultOrStop(c)) continue;
        for (std::uint32_t blocks : {2u, 3u, 8u}) {
            for (bool sized : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(blocks) + " blocks" +
                             (sized ? "" : ", no size told"));
                BlockScript script;
                SetUpScript(c, &script);
                ScriptInUse inUse(script);
                std::vector<unsigned char> piece(blocks * BLOCK_SIZE);
                EXPECT_STREQ(ResultName(c.expected),
                             ResultName(Extract(script, piece.data(), blocks * BLOCK_SIZE, RulesOf(script, sized))));
                EXPECT_TRUE(ExpectedOutput(c, script) == script.output) << "output differs from the image's bytes";
            }
        }
    }
}

TEST(Copier, AStopBetweenPiecesLeavesWholeBlocks)
{
    // Pieces of 3 blocks; the marker is the second block of the first
    // piece; the stop comes as the second write returns.
    BlockScript script;
    script.image = BuildImage(".M" + std::string(20, '.'), 100);
    script.stopAfterWrite = 2;
    ScriptInUse inUse(script);
    unsigned char piece[3 * BLOCK_SIZE];
    EXPECT_EQ(Stopped, Extract(script, piece, sizeof piece, RulesOf(script)));
    EXPECT_EQ(2, script.writes);
    EXPECT_EQ(5 * BLOCK_SIZE, script.output.size());  // 2 blocks of the first piece, 3 of the second
    std::vector<unsigned char> expected = TailFrom(script.image, BLOCK_SIZE);
    expected.resize(5 * BLOCK_SIZE);
    EXPECT_TRUE(expected == script.output);
}

}  // namespace

namespace {

// A damaged disc: an image of 1,204 blocks and a 1000-byte tail, its video
// from block 3, read in blocks as the window reads, in pieces of 8 blocks
// and in 1 MiB pieces as the command line reads; every capacity must leave
// the same bytes.
const std::string DAMAGED_LAYOUT = "..." + std::string("M") + std::string(1200, '.');
const std::size_t DAMAGED_TAIL = 1000;
const std::uint64_t MARKER_AT = 3 * BLOCK_SIZE;
const std::uint64_t MIB = 1 << 20;
const std::uint32_t CAPACITIES[] = {BLOCK_SIZE, 8 * BLOCK_SIZE, 1 << 20};

struct DamageCase {
    const char* name;
    std::uint64_t failFrom, failTo;  // the scratch, as BlockScript has it
    int recoverAfter;
    std::uint64_t shortOnceAt, endAt;
    int shrinkAfterRead;
    std::uint64_t shrinkTo;
    bool skipBad;
    ExtractResult expected;
    std::uint64_t outputTo;   // the output is the image from the marker up to here (NOWHERE: its end)...
    std::uint64_t zerosFrom;  // ...with zeros in [zerosFrom, zerosTo)
    std::uint64_t zerosTo;
    std::uint64_t unreadable;  // blocks taken as zeros
};

const std::uint64_t END = NOWHERE;
const std::uint64_t IMAGE_SIZE = (DAMAGED_LAYOUT.size()) * BLOCK_SIZE + DAMAGED_TAIL;

const DamageCase kDamage[] = {
    // A drive that delivers what it can, then fails: the whole blocks before
    // the failure are kept, wherever it falls in a piece.
    {"fails in the first piece, mid-block", 300001, END, 0, END, END, 0, 0, false, ReadFailed,
     300001 / BLOCK_SIZE * BLOCK_SIZE, 0, 0, 0},
    {"fails mid-piece", 3 * MIB / 2 + 1000, END, 0, END, END, 0, 0, false, ReadFailed,
     (3 * MIB / 2 + 1000) / BLOCK_SIZE * BLOCK_SIZE, 0, 0, 0},
    {"fails at a piece's edge", 2 * MIB, END, 0, END, END, 0, 0, false, ReadFailed, 2 * MIB, 0, 0, 0},
    {"fails one byte before a piece's edge", 2 * MIB - 1, END, 0, END, END, 0, 0, false, ReadFailed,
     2 * MIB - BLOCK_SIZE, 0, 0, 0},
    {"fails before the marker", 5000, END, 0, END, END, 0, 0, false, ReadFailed, 0, 0, 0, 0},
    // Reads that end short of the size: once is no end, for good an early end.
    {"a short read once", END, END, 0, MIB + 4096, END, 0, 0, false, VideoCopied, END, 0, 0, 0},
    {"a read of nothing once", END, END, 0, MIB, END, 0, 0, false, VideoCopied, END, 0, 0, 0},
    {"reads end early", END, END, 0, END, 2 * MIB + 100, 0, 0, false, ImageEndedEarly, 2 * MIB, 0, 0, 0},
    {"the image cut shorter while it is read", END, END, 0, END, END, 1, MIB + 5000, false, ImageEndedEarly,
     (MIB + 5000) / BLOCK_SIZE * BLOCK_SIZE, 0, 0, 0},
    // --skip-bad: unreadable blocks become zeros and the reads go on.
    {"ten unreadable blocks", 20 * BLOCK_SIZE, 30 * BLOCK_SIZE, 0, END, END, 0, 0, true, VideoCopied, END,
     20 * BLOCK_SIZE, 30 * BLOCK_SIZE, 10},
    {"a scratch across a piece's edge", MIB - 1000, MIB + 3000, 0, END, END, 0, 0, true, VideoCopied, END,
     MIB - BLOCK_SIZE, MIB + 2 * BLOCK_SIZE, 3},
    {"unreadable blocks before the marker", BLOCK_SIZE, 3 * BLOCK_SIZE, 0, END, END, 0, 0, true, VideoCopied, END,
     0, 0, 2},
    {"a block that reads on the second try", 40 * BLOCK_SIZE, 41 * BLOCK_SIZE, 1, END, END, 0, 0, true,
     VideoCopied, END, 0, 0, 0},
    {"unreadable to the end, tail included", IMAGE_SIZE - DAMAGED_TAIL - BLOCK_SIZE, END, 0, END, END, 0, 0, true,
     VideoCopied, END, IMAGE_SIZE - DAMAGED_TAIL - BLOCK_SIZE, IMAGE_SIZE, 2},
    {"an early end is no scratch", END, END, 0, END, 2 * MIB + 100, 0, 0, true, ImageEndedEarly, 2 * MIB, 0, 0, 0},
};

class CopierDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CopierDamage, EveryCapacityLeavesTheBlocksThatCouldBeRead)
{
    const DamageCase& c = GetParam();
    const std::vector<unsigned char> image = BuildImage(DAMAGED_LAYOUT, DAMAGED_TAIL);
    ASSERT_EQ(IMAGE_SIZE, image.size());
    std::vector<unsigned char> expected = TailFrom(image, MARKER_AT);
    if (c.outputTo != END) expected.resize(c.outputTo > MARKER_AT ? c.outputTo - MARKER_AT : 0);
    if (c.zerosTo > MARKER_AT) {
        std::fill(expected.begin() + static_cast<std::ptrdiff_t>(c.zerosFrom - MARKER_AT),
                  expected.begin() + static_cast<std::ptrdiff_t>(c.zerosTo - MARKER_AT), 0);
    }
    for (std::uint32_t capacity : CAPACITIES) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        BlockScript script;
        script.image = image;
        script.failFrom = c.failFrom;
        script.failTo = c.failTo;
        script.recoverAfter = c.recoverAfter;
        script.shortOnceAt = c.shortOnceAt;
        script.endAt = c.endAt;
        script.shrinkAfterRead = c.shrinkAfterRead;
        script.shrinkTo = c.shrinkTo;
        ScriptInUse inUse(script);
        std::vector<unsigned char> buffer(capacity);
        CopyCounts counts;
        EXPECT_STREQ(ResultName(c.expected),
                     ResultName(Extract(script, buffer.data(), capacity, RulesOf(script, true, c.skipBad), &counts)));
        EXPECT_EQ(expected.size(), script.output.size());
        EXPECT_TRUE(expected == script.output) << "output differs from the blocks that could be read";
        EXPECT_EQ(c.unreadable, counts.read.unreadableBlocks.load());
        if (c.unreadable > 0) {
            EXPECT_EQ(c.failFrom / BLOCK_SIZE * BLOCK_SIZE, counts.read.firstUnreadable);
        }
        // The window's block by block copy keeps every block before a failure without reading again.
        if (capacity == BLOCK_SIZE && !c.skipBad) {
            EXPECT_EQ(0, script.seeks);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopierDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return TestNameOf(info.param.name);
                         });

TEST(CopierDamage, NoSizeToldEndsWhereTheReadsEnd)
{
    // A pipe, or a device that tells no size, ends where its reads end, as
    // before: the same early end is then the image's end.
    BlockScript script;
    script.image = BuildImage(DAMAGED_LAYOUT, DAMAGED_TAIL);
    script.endAt = 2 * MIB + 100;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(MIB);
    EXPECT_EQ(VideoCopied, Extract(script, piece.data(), MIB, RulesOf(script, false)));
    std::vector<unsigned char> expected = TailFrom(script.image, MARKER_AT);
    expected.resize(2 * MIB + 100 - MARKER_AT);
    EXPECT_TRUE(expected == script.output);
}

TEST(Copier, APipeIsSearchedBlockByBlockAsItsBlocksArrive)
{
    // The writer has put in three blocks and the marker, and waits: the stop
    // that comes then finds the video already in hand, and its block written.
    BlockScript script;
    script.image = BuildImage("...M" + std::string(600, '.'));
    script.stopAfterRead = 4;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(MIB);
    CopyCounts counts;
    EXPECT_EQ(Stopped, Extract(script, piece.data(), MIB, RulesOf(script, false), &counts));
    EXPECT_TRUE(counts.copying.load()) << "the video had come";
    EXPECT_EQ(3 * BLOCK_SIZE, counts.videoStart);
    EXPECT_EQ(4, script.reads);
    // A file is searched in whole pieces all the same.
    BlockScript file;
    file.image = script.image;
    ScriptInUse fileInUse(file);
    EXPECT_EQ(VideoCopied, Extract(file, piece.data(), MIB, RulesOf(file)));
    // In requests of READ_REQUEST_BYTES, the last one short at the image's end.
    EXPECT_EQ(static_cast<int>((file.image.size() + READ_REQUEST_BYTES - 1) / READ_REQUEST_BYTES), file.reads);
}

TEST(CopierDamage, AnImageThatGrowsIsCopiedAsFarAsItHadGrown)
{
    // The size told at the open is passed; the reads go on into what came since.
    BlockScript script;
    script.image = BuildImage(".M..");
    CopyRules rules = RulesOf(script);
    script.growth = BuildImage("....", 77);
    script.growAfterRead = 1;
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    EXPECT_EQ(VideoCopied, Extract(script, block, BLOCK_SIZE, rules));
    EXPECT_TRUE(TailFrom(script.image, BLOCK_SIZE) == script.output);
    EXPECT_EQ(script.image.size() - BLOCK_SIZE, script.output.size());
}

TEST(CopierDamage, AStopCuttingAPieceShortKeepsItsWholeBlocks)
{
    // A slow pipe fills a 1 MiB piece: the stop comes with half a piece and
    // a bit in, and those whole blocks are written before the stop is told.
    BlockScript script;
    script.image = BuildImage("M" + std::string(1000, '.'));
    script.shortOnceAt = MIB + MIB / 2 + 100;  // where the pipe's writer was when the stop came
    script.stopWithShortOnce = true;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(MIB);
    EXPECT_EQ(Stopped, Extract(script, piece.data(), MIB, RulesOf(script, false)));
    std::vector<unsigned char> expected = script.image;
    expected.resize(MIB + MIB / 2);
    EXPECT_TRUE(expected == script.output);
}

}  // namespace

namespace {

// --video-only: from the marker on, only the whole blocks that are packs, a
// run of them in one write, whatever the pieces' size.
struct VideoOnlyCase {
    const char* name;
    std::string layout;
    std::size_t tailBytes;
    bool tailIsMarker;
    std::uint32_t pieceBlocks;
    int writes;               // the runs of packs that the pieces leave
    std::uint64_t leftOut;    // bytes not written, from the marker on
};

const VideoOnlyCase kVideoOnly[] = {
    {"a run of packs across a piece's edge", "MMMMMM", 0, false, 4, 2, 0},
    {"one piece, one write", "MMMMMM", 0, false, 8, 1, 0},
    {"non-packs at a piece's start and end", "..M..MM.M.", 0, false, 3, 4, 4 * 2048},
    {"the marker as the last block", "....M", 0, false, 2, 1, 0},
    {"a short last block is left out", "M.MM", 100, false, 8, 2, 2048 + 100},
    {"a short last block that begins like a pack, too", "MM", 100, true, 1, 2, 100},
    {"block by block", ".M.MM.M", 0, false, 1, 4, 2 * 2048},
};

class VideoOnly : public ::testing::TestWithParam<VideoOnlyCase> {};

TEST_P(VideoOnly, ThePacksAloneInRuns)
{
    const VideoOnlyCase& c = GetParam();
    BlockScript script;
    script.image = BuildImage(c.layout, c.tailBytes, c.tailIsMarker);
    ScriptInUse inUse(script);
    std::vector<unsigned char> expected;
    for (std::size_t i = c.layout.find('M'); i < c.layout.size(); ++i) {
        if (c.layout[i] == 'M') {
            expected.insert(expected.end(), script.image.begin() + i * 2048, script.image.begin() + (i + 1) * 2048);
        }
    }
    std::vector<unsigned char> piece(c.pieceBlocks * BLOCK_SIZE);
    CopyRules rules = RulesOf(script);
    rules.videoOnly = true;
    CopyCounts counts;
    EXPECT_EQ(VideoCopied, Extract(script, piece.data(), c.pieceBlocks * BLOCK_SIZE, rules, &counts));
    EXPECT_TRUE(expected == script.output) << "not the packs alone";
    EXPECT_EQ(c.writes, script.writes);
    EXPECT_EQ(c.leftOut, counts.leftOutBytes.load());
    EXPECT_EQ(expected.size(), counts.bytesWritten.load());
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoOnly, ::testing::ValuesIn(kVideoOnly),
                         [](const ::testing::TestParamInfo<VideoOnlyCase>& info) {
                             return TestNameOf(info.param.name);
                         });

TEST(VideoOnly, APackInTheShortLastBlockAloneIsNoVideo)
{
    // That block would be left out, and the run would say it copied video
    // into an empty file.
    for (std::uint32_t blocks : {1u, 8u}) {
        BlockScript script;
        script.image = BuildImage("...", 100, true);
        ScriptInUse inUse(script);
        std::vector<unsigned char> piece(blocks * BLOCK_SIZE);
        CopyRules rules = RulesOf(script);
        rules.videoOnly = true;
        CopyCounts counts;
        EXPECT_EQ(NoVideoFound, Extract(script, piece.data(), blocks * BLOCK_SIZE, rules, &counts)) << blocks;
        EXPECT_TRUE(script.output.empty()) << blocks;
        EXPECT_EQ(0, script.writes) << blocks;
    }
}

TEST(VideoOnly, UnreadableBlocksAreNoPacks)
{
    // --skip-bad with it: the zeros in an unreadable block's place are left
    // out, and still counted as unreadable.
    BlockScript script;
    script.image = BuildImage("M" + std::string(9, 'M'));
    script.failFrom = 4 * BLOCK_SIZE;
    script.failTo = 6 * BLOCK_SIZE;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(4 * BLOCK_SIZE);
    CopyRules rules = RulesOf(script, true, true);
    rules.videoOnly = true;
    CopyCounts counts;
    EXPECT_EQ(VideoCopied, Extract(script, piece.data(), 4 * BLOCK_SIZE, rules, &counts));
    std::vector<unsigned char> expected(script.image.begin(), script.image.begin() + 4 * BLOCK_SIZE);
    expected.insert(expected.end(), script.image.begin() + 6 * BLOCK_SIZE, script.image.end());
    EXPECT_TRUE(expected == script.output);
    EXPECT_EQ(2u, counts.read.unreadableBlocks.load());
    EXPECT_EQ(2u * BLOCK_SIZE, counts.leftOutBytes.load());
}

}  // namespace

namespace {

// A split copy: each recording into a file of its own, the menus left out,
// whatever the pieces' size.
PackSpec NavPack(std::uint64_t clock, std::uint16_t vob, std::uint32_t block, bool buttons = false)
{
    return {clock, true, vob, 1, block, buttons};
}

PackSpec VideoPack(std::uint64_t clock)
{
    return {clock};
}

PackSpec NoPack()
{
    PackSpec gap = {};
    gap.gap = true;
    return gap;
}

struct SplitCase {
    const char* name;
    std::vector<PackSpec> blocks;
    std::vector<std::vector<int>> files;  // the blocks each file holds
    std::uint64_t menus;
    ExtractResult expected;
    int stopAfterWrite = 0;  // then read block by block only, where the writes fall alike
};

const SplitCase kSplits[] = {
    {"recordings by VOB, by clock and by VOB set, with no packs between",
     {NavPack(0, 1, 0), VideoPack(10), NoPack(), NavPack(20, 2, 3), VideoPack(30), VideoPack(5), NoPack(),
      NavPack(0, 1, 0), VideoPack(9)},
     {{0, 1}, {3, 4}, {5}, {7, 8}}, 0, VideoCopied},
    {"menus first and between, left out",
     {NavPack(0, 1, 0, true), VideoPack(10), NavPack(20, 1, 2, true), NavPack(0, 1, 0), VideoPack(10),
      NavPack(0, 1, 0, true), VideoPack(5), NavPack(0, 1, 0), VideoPack(3)},
     {{3, 4}, {7, 8}}, 2, VideoCopied},
    {"a scratch inside a recording, across which the clock runs on",
     {NavPack(0, 1, 0), VideoPack(10), NoPack(), NoPack(), NoPack(), VideoPack(40), NavPack(50, 1, 6)},
     {{0, 1, 5, 6}}, 0, VideoCopied},
    {"menus alone are no video",
     {NoPack(), NavPack(0, 1, 0, true), VideoPack(10), NavPack(0, 2, 0, true)}, {}, 2, NoVideoFound},
    // Read block by block, the stop comes as the second file's first block is written.
    {"a stop in the second recording",
     {NavPack(0, 1, 0), VideoPack(10), NavPack(20, 2, 2), VideoPack(30), VideoPack(40), VideoPack(50)},
     {{0, 1}, {2}}, 0, Stopped, 3},
};

class SplitCopy : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCopy, EachRecordingInAFileOfItsOwn)
{
    const SplitCase& c = GetParam();
    const std::vector<unsigned char> image = BuildPacks(c.blocks);
    for (std::uint32_t pieceBlocks : {1u, 3u, 8u}) {
        if (c.stopAfterWrite != 0 && pieceBlocks != 1) continue;
        SCOPED_TRACE("pieces of " + std::to_string(pieceBlocks) + " blocks");
        BlockScript script;
        script.image = image;
        script.stopAfterWrite = c.stopAfterWrite;
        ScriptInUse inUse(script);
        std::vector<unsigned char> buffer(pieceBlocks * BLOCK_SIZE);
        CopyRules rules = RulesOf(script);
        rules.videoOnly = true;
        CopyCounts counts;
        RecordingTrack track = {};
        VideoStart start = {};
        ExtractResult ended = VideoCopied;
        // Where each file's bytes end in the script's one output.
        std::vector<std::size_t> ends;
        bool more = FindRecording(1, buffer.data(), static_cast<std::uint32_t>(buffer.size()), rules, &counts, &track,
                                  &start, script.stopRequested, &ended);
        EXPECT_EQ(0, script.writes) << "the search writes nothing";
        for (BlockFile file = 2; more; ++file) {
            more = CopyRecording(1, file, buffer.data(), static_cast<std::uint32_t>(buffer.size()), rules, &counts,
                                 &track, &start, script.stopRequested, &ended);
            ends.push_back(script.output.size());
        }
        EXPECT_STREQ(ResultName(c.expected), ResultName(ended));
        ASSERT_EQ(c.files.size(), ends.size());
        std::size_t from = 0;
        for (std::size_t f = 0; f < ends.size(); ++f) {
            std::vector<unsigned char> expected;
            for (int b : c.files[f]) {
                expected.insert(expected.end(), image.begin() + b * BLOCK_SIZE, image.begin() + (b + 1) * BLOCK_SIZE);
            }
            std::vector<unsigned char> written(script.output.begin() + static_cast<std::ptrdiff_t>(from),
                                               script.output.begin() + static_cast<std::ptrdiff_t>(ends[f]));
            EXPECT_TRUE(expected == written) << "file " << f + 1 << " is not its recording's packs";
            from = ends[f];
        }
        EXPECT_EQ(c.menus, counts.menusLeftOut.load());
        EXPECT_EQ(c.files.size(), counts.recordings.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCopy, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return TestNameOf(info.param.name);
                         });

}  // namespace

namespace {

// Media that fail a whole request, a device that goes away, and a clustered
// scratch read past at the cost of a few failing reads.
std::vector<unsigned char> WithZeros(std::vector<unsigned char> bytes, const std::vector<std::pair<int, int>>& blocks)
{
    for (const auto& run : blocks) {
        std::fill(bytes.begin() + run.first * BLOCK_SIZE, bytes.begin() + run.second * BLOCK_SIZE, 0);
    }
    return bytes;
}

TEST(CopierDamage, AWholeRequestThatFailsLosesNoGoodBlockBeforeIt)
{
    // Block 511 is bad, and a drive fails every request that touches it:
    // the blocks before it are read again one at a time, and kept.
    const std::vector<unsigned char> image = BuildImage("M" + std::string(1000, '.'));
    for (std::uint32_t capacity : {8 * BLOCK_SIZE, static_cast<std::uint32_t>(MIB)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        BlockScript script;
        script.image = image;
        script.failFrom = 511 * BLOCK_SIZE;
        script.failTo = 512 * BLOCK_SIZE;
        script.failWholeRead = true;
        ScriptInUse inUse(script);
        std::vector<unsigned char> buffer(capacity);
        EXPECT_EQ(ReadFailed, Extract(script, buffer.data(), capacity, RulesOf(script)));
        std::vector<unsigned char> expected(image.begin(), image.begin() + 511 * BLOCK_SIZE);
        EXPECT_TRUE(expected == script.output) << script.output.size() / BLOCK_SIZE << " blocks kept";
    }
}

TEST(CopierDamage, ADeviceThatHasGoneIsNoScratch)
{
    // A share that went away fails every read from the 4th on: --skip-bad
    // takes none of that for unreadable blocks, and the run ends as a read
    // error with the whole blocks that came.
    const std::vector<unsigned char> image = BuildImage("M" + std::string(2000, '.'));
    BlockScript script;
    script.image = image;
    script.goneFromRead = 4;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(MIB);
    CopyCounts counts;
    EXPECT_EQ(ReadFailed, Extract(script, piece.data(), MIB, RulesOf(script, true, true), &counts));
    EXPECT_EQ(0u, counts.read.unreadableBlocks.load());
    std::vector<unsigned char> expected(image.begin(), image.begin() + 3 * READ_REQUEST_BYTES);
    EXPECT_TRUE(expected == script.output) << script.output.size() / BLOCK_SIZE << " blocks kept";
}

struct ClusterCase {
    const char* name;
    std::vector<std::pair<int, int>> clusters;  // [first, end) blocks, failing whole requests
    int failedReads;
};

// Requests of 64 blocks: a cluster inside one costs that request and one
// read at each of its edges; one across two requests, both requests and
// both edges of each. Two clusters in one request with good units between
// them: the run between their outer edges is swept again in units of 16
// blocks, and each unit that fails trimmed in turn.
const ClusterCase kClusters[] = {
    {"three clusters, each inside a request", {{100, 116}, {260, 276}, {420, 436}}, 9},
    {"a cluster across two requests", {{56, 72}}, 6},
    {"two clusters in one request", {{130, 146}, {170, 186}}, 12},
    {"a single bad block", {{300, 301}}, 2},
};

class ClusteredScratch : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(ClusteredScratch, AFewFailingReadsEach)
{
    const ClusterCase& c = GetParam();
    const std::vector<unsigned char> image = BuildImage("M" + std::string(599, '.'));
    BlockScript script;
    script.image = image;
    script.failWholeRead = true;
    ScriptInUse inUse(script);
    // The script has one scratch; the others are the same rule over again.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bad;
    for (const auto& cluster : c.clusters) bad.push_back({cluster.first * BLOCK_SIZE, cluster.second * BLOCK_SIZE});
    script.failFrom = bad[0].first;
    script.failTo = bad[0].second;
    script.moreScratches = std::vector<std::pair<std::uint64_t, std::uint64_t>>(bad.begin() + 1, bad.end());
    std::vector<unsigned char> piece(MIB);
    CopyCounts counts;
    EXPECT_EQ(VideoCopied, Extract(script, piece.data(), MIB, RulesOf(script, true, true), &counts));
    EXPECT_TRUE(WithZeros(image, c.clusters) == script.output) << "not every good block, or zeros elsewhere";
    std::uint64_t blocks = 0;
    for (const auto& cluster : c.clusters) blocks += static_cast<std::uint64_t>(cluster.second - cluster.first);
    EXPECT_EQ(blocks, counts.read.unreadableBlocks.load());
    EXPECT_EQ(blocks, counts.unreadableInVideo.load());
    EXPECT_EQ(c.failedReads, script.failedReads);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClusteredScratch, ::testing::ValuesIn(kClusters),
                         [](const ::testing::TestParamInfo<ClusterCase>& info) {
                             return TestNameOf(info.param.name);
                         });

struct BeforeVideoCase {
    const char* name;
    int markerBlock;
    int badBlock;
    std::uint32_t capacity;
    bool startMayBeUnread;
};

// A video's blocks all begin like its first: an unreadable block right
// before the first one found may have been the real first, one with a
// readable block between cannot.
const BeforeVideoCase kBeforeVideo[] = {
    {"a readable block between", 3, 1, MIB, false},
    {"right before it", 3, 2, MIB, true},
    {"right before it, at the end of the piece before", 8, 7, 8 * BLOCK_SIZE, true},
    {"at the end of the piece before, a block between", 9, 7, 8 * BLOCK_SIZE, false},
};

class BeforeTheVideo : public ::testing::TestWithParam<BeforeVideoCase> {};

TEST_P(BeforeTheVideo, AnUnreadableBlockLeavesTheOutputWhole)
{
    const BeforeVideoCase& c = GetParam();
    BlockScript script;
    script.image = BuildImage(std::string(c.markerBlock, '.') + "M....");
    script.failFrom = c.badBlock * BLOCK_SIZE;
    script.failTo = script.failFrom + BLOCK_SIZE;
    ScriptInUse inUse(script);
    std::vector<unsigned char> piece(c.capacity);
    CopyCounts counts;
    EXPECT_EQ(VideoCopied, Extract(script, piece.data(), c.capacity, RulesOf(script, true, true), &counts));
    EXPECT_EQ(1u, counts.read.unreadableBlocks.load());
    EXPECT_EQ(0u, counts.unreadableInVideo.load());
    EXPECT_EQ(c.startMayBeUnread, counts.startMayBeUnread);
    EXPECT_TRUE(TailFrom(script.image, c.markerBlock * BLOCK_SIZE) == script.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeforeTheVideo, ::testing::ValuesIn(kBeforeVideo),
                         [](const ::testing::TestParamInfo<BeforeVideoCase>& info) {
                             return TestNameOf(info.param.name);
                         });

}  // namespace
