// A pack's clock, its first presentation time and its NAV fields, and the
// places where a recording or a menu begins.
#include "packs.h"

#include <cstring>

#include "image_reader.h"

namespace {

// The PCI and the DSI packets of a NAV pack, and the fields read of them.
const std::uint32_t PCI_AT = 0x26;
const std::uint32_t PCI_SUBSTREAM_AT = 0x2C;
const std::uint32_t HIGHLIGHT_STATUS_AT = 0x8D;  // two bytes, the low two bits of the second
const std::uint32_t DSI_AT = 0x400;
const std::uint32_t DSI_SUBSTREAM_AT = 0x406;
const std::uint32_t NAV_BLOCK_AT = 0x40B;        // nv_pck_lbn
const std::uint32_t VOB_ID_AT = 0x41F;           // vobu_vob_idn
const std::uint32_t CELL_ID_AT = 0x422;          // vobu_c_idn

const unsigned char PRIVATE_STREAM_2[4] = {0x00, 0x00, 0x01, 0xBF};

std::uint32_t Big32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

bool IsNav(const unsigned char* block)
{
    return std::memcmp(block + PCI_AT, PRIVATE_STREAM_2, 4) == 0 && block[PCI_SUBSTREAM_AT] == 0x00 &&
           std::memcmp(block + DSI_AT, PRIVATE_STREAM_2, 4) == 0 && block[DSI_SUBSTREAM_AT] == 0x01;
}

// A PES packet of video, audio or private stream 1 (DVD's AC-3 and LPCM),
// which may carry a presentation time; padding, private stream 2 and the
// system header carry none.
bool MayCarryPts(unsigned char streamId)
{
    return streamId == 0xBD || (streamId >= 0xC0 && streamId <= 0xEF);
}

// The first presentation time among the PES packets that follow the
// MPEG-2 pack header, which ends at `at`.
bool FirstPts(const unsigned char* block, std::uint32_t at, std::uint64_t* pts)
{
    while (at + 14 <= BLOCK_SIZE && block[at] == 0 && block[at + 1] == 0 && block[at + 2] == 1) {
        unsigned char streamId = block[at + 3];
        std::uint32_t length = static_cast<std::uint32_t>(block[at + 4]) << 8 | block[at + 5];
        // An MPEG-2 PES header ('10' first) that says a PTS follows.
        if (MayCarryPts(streamId) && (block[at + 6] & 0xC0) == 0x80 && (block[at + 7] & 0x80) != 0) {
            const unsigned char* p = block + at + 9;
            *pts = static_cast<std::uint64_t>((p[0] >> 1) & 0x07) << 30 | static_cast<std::uint64_t>(p[1]) << 22 |
                   static_cast<std::uint64_t>(p[2] >> 1) << 15 | static_cast<std::uint64_t>(p[3]) << 7 | p[4] >> 1;
            return true;
        }
        at += 6 + length;
    }
    return false;
}

}  // namespace

PackFacts ReadPack(const unsigned char* block)
{
    PackFacts facts = {};
    const unsigned char* b = block + 4;
    if ((b[0] & 0xC0) == 0x40) {
        // MPEG-2: '01', the base in pieces of 3, 15 and 15 bits between markers,
        // then a 9-bit extension that the base's 90 kHz does not need.
        facts.clockKnown = true;
        facts.clock = static_cast<std::uint64_t>(b[0] & 0x38) << 27 | static_cast<std::uint64_t>(b[0] & 0x03) << 28 |
                      static_cast<std::uint64_t>(b[1]) << 20 | static_cast<std::uint64_t>(b[2] & 0xF8) << 12 |
                      static_cast<std::uint64_t>(b[2] & 0x03) << 13 | static_cast<std::uint64_t>(b[3]) << 5 |
                      b[4] >> 3;
        std::uint32_t headerEnd = 14 + (block[13] & 0x07);
        facts.ptsKnown = FirstPts(block, headerEnd, &facts.pts);
    } else if ((b[0] & 0xF0) == 0x20) {
        // MPEG-1: '0010', then the base in pieces of 3, 15 and 15 bits.
        facts.clockKnown = true;
        facts.clock = static_cast<std::uint64_t>(b[0] & 0x0E) << 29 | static_cast<std::uint64_t>(b[1]) << 22 |
                      static_cast<std::uint64_t>(b[2] & 0xFE) << 14 | static_cast<std::uint64_t>(b[3]) << 7 |
                      b[4] >> 1;
    }
    if (IsNav(block)) {
        facts.nav = true;
        facts.navBlock = Big32(block + NAV_BLOCK_AT);
        facts.vobId = static_cast<std::uint16_t>(block[VOB_ID_AT] << 8 | block[VOB_ID_AT + 1]);
        facts.cellId = block[CELL_ID_AT];
        facts.highlights = (block[HIGHLIGHT_STATUS_AT + 1] & 0x03) != 0;
    }
    return facts;
}

PackPlace PlaceOf(const RecordingTrack& track, const PackFacts& pack)
{
    bool clockBack = track.clockKnown && pack.clockKnown && pack.clock < track.clock;
    bool anotherVob = pack.nav && track.navSeen && pack.vobId != track.vobId;
    // Where every NAV pack says block 0 (a muxer that leaves its NAV packs
    // blank), none is the first of a VOB set.
    bool firstOfVobSet = pack.nav && pack.navBlock == 0 && track.navSeen && track.navBlock != 0;
    bool showsButtons = pack.nav && pack.highlights;
    if (!track.started || clockBack || anotherVob || firstOfVobSet) {
        return showsButtons ? MenuBegins : RecordingBegins;
    }
    // Buttons where a recording was followed: a menu from here on.
    if (showsButtons && !track.menu) return MenuBegins;
    return InThePiece;
}

void TakePack(RecordingTrack* track, const PackFacts& pack, PackPlace place)
{
    if (place != InThePiece) {
        track->started = true;
        track->menu = place == MenuBegins;
        track->ptsSeen = false;
    }
    if (pack.clockKnown) {
        track->clockKnown = true;
        track->clock = pack.clock;
    }
    if (pack.nav) {
        track->navSeen = true;
        track->vobId = pack.vobId;
        track->navBlock = pack.navBlock;
    }
    if (!pack.ptsKnown) return;
    if (!track->ptsSeen) {
        track->ptsSeen = true;
        track->firstPts = pack.pts;
        track->lastPts = pack.pts;
    }
    if (pack.pts < track->firstPts) track->firstPts = pack.pts;
    if (pack.pts > track->lastPts) track->lastPts = pack.pts;
}

bool PieceLength(const RecordingTrack& track, std::uint64_t* ticks)
{
    if (!track.ptsSeen) return false;
    *ticks = track.lastPts - track.firstPts;
    return true;
}
