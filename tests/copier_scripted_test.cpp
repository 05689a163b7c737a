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
    case WriteFailed: return "WriteFailed";
    case Stopped: return "Stopped";
    }
    return "?";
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
    int reads;         // reads expected in all
    const char* growth = nullptr;  // blocks that the image grows by after its first short read
};

const std::size_t ALL = SIZE_MAX;

const CopierCase kCases[] = {
    // name                         layout  tail mark  fR fW sW sR sW   expected      from  length reads
    {"marker at block 0",           "M...",    0, false, 0, 0, 0, 0, 0, VideoCopied,     0, ALL,  5},
    {"start code off block starts", "o.o.",   10, false, 0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    5},
    {"empty image",                 "",        0, false, 0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    1},
    {"whole blocks, marker inside", "..M..",   0, false, 0, 0, 0, 0, 0, VideoCopied,  4096, ALL,  6},
    {"short tail copied as it is",  ".M...", 100, false, 0, 0, 0, 0, 0, VideoCopied,  2048, ALL,  6},
    {"plain blocks after marker",   "M.o.o",   0, false, 0, 0, 0, 0, 0, VideoCopied,     0, ALL,  6},
    {"marker is the short tail",    "...",   100, true,  0, 0, 0, 0, 0, VideoCopied,  6144, ALL,  4},
    {"3-byte tail is no marker",    "..",      3, true,  0, 0, 0, 0, 0, NoVideoFound,   -1, 0,    3},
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

    ExtractResult result = ExtractVideo(1, 2, block, BLOCK_SIZE, script.stopRequested);

    EXPECT_STREQ(ResultName(c.expected), ResultName(result));
    std::vector<unsigned char> expected = ExpectedOutput(c, script);
    EXPECT_EQ(expected.size(), script.output.size());
    EXPECT_TRUE(expected == script.output) << "output differs from the image's bytes";
    EXPECT_EQ(c.reads, script.reads);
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
    EXPECT_EQ(Stopped, ExtractVideo(1, 2, block, BLOCK_SIZE, script.stopRequested));
    EXPECT_EQ(0, script.reads);
    EXPECT_EQ(0, script.writes);
}

TEST(Copier, TheSearchAloneReadsUpToTheMarkerAndWritesNothing)
{
    BlockScript script;
    script.image = BuildImage("..M..", 10);
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    VideoStart start = {7, 7};
    ExtractResult ended = VideoCopied;
    ASSERT_TRUE(FindVideo(1, block, BLOCK_SIZE, &start, script.stopRequested, &ended));
    EXPECT_EQ(3, script.reads);
    EXPECT_EQ(0, script.writes);
    EXPECT_EQ(0u, start.at);
    EXPECT_EQ(BLOCK_SIZE, start.delivered);
    EXPECT_TRUE(std::equal(block, block + BLOCK_SIZE, script.image.begin() + 2 * BLOCK_SIZE));

    // The copy goes on from there, the marker block first.
    EXPECT_EQ(VideoCopied, CopyVideo(1, 2, block, BLOCK_SIZE, start, script.stopRequested));
    EXPECT_TRUE(TailFrom(script.image, 2 * BLOCK_SIZE) == script.output);
}

TEST(Copier, EveryCallMovesOneBlock)
{
    // One read and one write per block: the design's I/O pattern.
    BlockScript script;
    script.image = BuildImage("..M.....", 700);
    ScriptInUse inUse(script);
    unsigned char block[BLOCK_SIZE];
    ASSERT_EQ(VideoCopied, ExtractVideo(1, 2, block, BLOCK_SIZE, script.stopRequested));
    EXPECT_EQ(9, script.reads);   // 8 whole blocks and the 700-byte tail
    EXPECT_EQ(7, script.writes);  // the marker block, 5 more, the tail
}

TEST(Copier, LargePiecesCopyWhatBlocksCopy)
{
    // Every shape of image in the table that no fault or stop cuts short,
    // in pieces of 2, 3 and 8 blocks: the marker block may lie anywhere in
    // a piece, the image may end in any piece, and the output must be the
    // same bytes as block by block.
    for (const CopierCase& c : kCases) {
        if (FaultOrStop(c)) continue;
        for (std::uint32_t blocks : {2u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(blocks) + " blocks");
            BlockScript script;
            SetUpScript(c, &script);
            ScriptInUse inUse(script);
            std::vector<unsigned char> piece(blocks * BLOCK_SIZE);
            EXPECT_STREQ(ResultName(c.expected),
                         ResultName(ExtractVideo(1, 2, piece.data(), blocks * BLOCK_SIZE, script.stopRequested)));
            EXPECT_TRUE(ExpectedOutput(c, script) == script.output) << "output differs from the image's bytes";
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
    EXPECT_EQ(Stopped, ExtractVideo(1, 2, piece, sizeof piece, script.stopRequested));
    EXPECT_EQ(2, script.writes);
    EXPECT_EQ(5 * BLOCK_SIZE, script.output.size());  // 2 blocks of the first piece, 3 of the second
    std::vector<unsigned char> expected = TailFrom(script.image, BLOCK_SIZE);
    expected.resize(5 * BLOCK_SIZE);
    EXPECT_TRUE(expected == script.output);
}

}  // namespace
