// A pack's fields read at their offsets, and the places where a recording or a menu begins.
#include <gtest/gtest.h>

#include "image_builder.h"
#include "packs.h"
#include "test_names.h"

namespace {

const std::uint64_t SECOND = 90000;
const std::uint64_t LARGEST_CLOCK = (std::uint64_t(1) << 33) - 1;

TEST(ReadPack, FieldsAtTheirOffsets)
{
    struct {
        PackSpec spec;
    } cases[] = {
        {{0}},
        {{LARGEST_CLOCK}},
        {{3600 * SECOND + 12345, true, 0x1234, 7, 123456, false}},
        {{2 * SECOND, true, 1, 1, 0, true}},
        {{SECOND, false, 0, 0, 0, false, true, LARGEST_CLOCK}},
        {{SECOND, false, 0, 0, 0, false, true, 5 * SECOND + 1}},
    };
    for (const auto& c : cases) {
        const PackSpec& spec = c.spec;
        SCOPED_TRACE("clock " + std::to_string(spec.clock) + (spec.nav ? ", a NAV pack" : "") +
                     (spec.hasPts ? ", pts " + std::to_string(spec.pts) : ""));
        PackFacts facts = ReadPack(BuildPack(spec).data());
        EXPECT_TRUE(facts.clockKnown);
        EXPECT_EQ(spec.clock, facts.clock);
        EXPECT_EQ(spec.nav, facts.nav);
        if (spec.nav) {
            EXPECT_EQ(spec.vobId, facts.vobId);
            EXPECT_EQ(spec.cellId, facts.cellId);
            EXPECT_EQ(spec.navBlock, facts.navBlock);
            EXPECT_EQ(spec.buttons, facts.highlights);
        }
        EXPECT_EQ(spec.hasPts, facts.ptsKnown);
        if (spec.hasPts) {
            EXPECT_EQ(spec.pts, facts.pts);
        }
    }
}

TEST(ReadPack, AnMpeg1PackHasItsClockAndNoNavFields)
{
    // '0010', the clock 0x1ABCDEF01 in pieces of 3, 15 and 15 bits between markers.
    std::vector<unsigned char> block = BuildPack({0});
    const unsigned char header[] = {0x00, 0x00, 0x01, 0xBA, 0x2D, 0xAF, 0x37, 0xDE, 0x03};
    std::copy(header, header + sizeof header, block.begin());
    PackFacts facts = ReadPack(block.data());
    EXPECT_TRUE(facts.clockKnown);
    EXPECT_EQ(0x1ABCDEF01u, facts.clock);
    EXPECT_FALSE(facts.nav);
    EXPECT_FALSE(facts.ptsKnown);
}

// NAV packs and video packs as they come, and where each stands.
PackSpec Nav(std::uint64_t clock, std::uint16_t vob, std::uint8_t cell, std::uint32_t block, bool buttons = false)
{
    return {clock, true, vob, cell, block, buttons};
}

PackSpec Video(std::uint64_t clock, std::uint64_t pts = 0)
{
    return {clock, false, 0, 0, 0, false, pts != 0, pts};
}

struct Step {
    PackSpec pack;
    PackPlace place;
};

struct PlacesCase {
    const char* name;
    std::vector<Step> steps;
};

const PlacesCase kPlaces[] = {
    {"a recording, and a chapter inside it",
     {{Nav(0, 1, 1, 0), RecordingBegins}, {Video(100), InThePiece}, {Nav(200, 1, 1, 2), InThePiece},
      {Nav(300, 1, 2, 4), InThePiece}, {Video(400), InThePiece}}},
    {"another VOB begins another recording",
     {{Nav(0, 1, 1, 0), RecordingBegins}, {Nav(300, 2, 1, 8), RecordingBegins}, {Video(400), InThePiece}}},
    {"the clock going back begins one, also without NAV packs",
     {{Video(5000), RecordingBegins}, {Video(6000), InThePiece}, {Video(20), RecordingBegins},
      {Video(20), InThePiece}}},
    {"a second VOB set with the same VOB number",
     {{Nav(0, 1, 1, 0), RecordingBegins}, {Nav(100, 1, 1, 30), InThePiece}, {Nav(200, 1, 1, 0), RecordingBegins}}},
    {"NAV packs left blank by their muxer begin nothing",
     {{Nav(0, 0, 0, 0), RecordingBegins}, {Nav(100, 0, 0, 0), InThePiece}, {Nav(200, 0, 0, 0), InThePiece}}},
    {"a menu, then the titles",
     {{Nav(0, 1, 1, 0, true), MenuBegins}, {Video(50), InThePiece}, {Nav(100, 1, 1, 2, true), InThePiece},
      {Nav(0, 1, 1, 0), RecordingBegins}, {Nav(100, 2, 1, 5), RecordingBegins}}},
    {"a menu VOB after a title",
     {{Nav(0, 1, 1, 0), RecordingBegins}, {Nav(40, 1, 1, 9), InThePiece}, {Nav(0, 1, 1, 0, true), MenuBegins},
      {Nav(10, 2, 1, 3, true), MenuBegins}}},
    {"a VOBU of a menu without buttons stays in the menu",
     {{Nav(0, 1, 1, 0, true), MenuBegins}, {Nav(100, 1, 1, 4), InThePiece}}},
    {"buttons where a recording was followed",
     {{Video(0), RecordingBegins}, {Nav(10, 1, 1, 3, true), MenuBegins}, {Video(20), InThePiece}}},
};

class Places : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(Places, EachPackWhereItStands)
{
    RecordingTrack track = {};
    int n = 0;
    for (const Step& step : GetParam().steps) {
        PackFacts pack = ReadPack(BuildPack(step.pack).data());
        PackPlace place = PlaceOf(track, pack);
        EXPECT_EQ(step.place, place) << "pack " << n;
        TakePack(&track, pack, place);
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Places, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlacesCase>& info) {
                             return TestNameOf(info.param.name);
                         });

TEST(PieceLength, FromTheEarliestToTheLatestPresentationTime)
{
    // Frames come in decoding order, B-frames before the frame they follow,
    // and a new piece starts the count afresh.
    RecordingTrack track = {};
    std::uint64_t ticks = 0;
    const std::uint64_t order[] = {SECOND + 3600, SECOND, SECOND + 1800, 7 * SECOND, 6 * SECOND};
    std::uint64_t clock = 0;
    for (std::uint64_t pts : order) {
        clock += 100;
        PackFacts pack = ReadPack(BuildPack(Video(clock, pts)).data());
        TakePack(&track, pack, PlaceOf(track, pack));
    }
    ASSERT_TRUE(PieceLength(track, &ticks));
    EXPECT_EQ(6 * SECOND, ticks);

    PackFacts next = ReadPack(BuildPack(Video(10)).data());
    TakePack(&track, next, PlaceOf(track, next));
    EXPECT_FALSE(PieceLength(track, &ticks)) << "the new piece's packs tell no time yet";
}

}  // namespace
