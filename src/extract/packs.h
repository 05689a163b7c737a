// What a pack's first bytes tell a player, and where the recordings of a
// disc begin by them. The fields are read at the offsets that MPEG-2's pack
// and PES headers and DVD-Video's NAV packs have them; nothing else of the
// video is parsed.
#pragma once

#include <cstdint>

// Of a whole block that begins with the pack start code.
struct PackFacts {
    bool clockKnown;
    std::uint64_t clock;     // the system clock reference's base, 90 kHz, 33 bits
    // A NAV pack: its PCI packet (private stream 2, substream 0) at 0x26 and
    // its DSI packet (substream 1) at 0x400, as DVD-Video lays them.
    bool nav;
    std::uint32_t navBlock;  // nv_pck_lbn: the pack's block within its VOB set
    std::uint16_t vobId;     // vobu_vob_idn: the VOB it belongs to
    std::uint8_t cellId;     // vobu_c_idn: its cell within that VOB
    bool highlights;         // the PCI's highlight status: its VOBU shows buttons, as a menu does
    bool ptsKnown;
    std::uint64_t pts;       // of the pack's first PES packet that carries one, 90 kHz
};

PackFacts ReadPack(const unsigned char* block);

// The recordings of a disc, followed from its packs in the order they come.
// A recording begins at a NAV pack of another VOB than the last NAV pack's,
// or that is the first of its VOB set (where the last one was not), and at
// a pack whose clock goes back, as a new recording's clock restarts. A new
// cell of the same VOB (a chapter) begins nothing; neither do blocks that
// are no packs between two that are (a scratch, zeros), across which the
// clock runs on. A piece whose NAV packs show buttons is a menu, which
// begins where its first such pack comes.
struct RecordingTrack {
    bool started;  // a piece has begun
    bool menu;     // the piece now followed is a menu
    bool clockKnown;
    std::uint64_t clock;  // of the last pack
    bool navSeen;
    std::uint16_t vobId;  // of the last NAV pack
    std::uint32_t navBlock;
    // The presentation times of the piece now followed, where its packs tell them.
    bool ptsSeen;
    std::uint64_t firstPts;
    std::uint64_t lastPts;
};

enum PackPlace { InThePiece, RecordingBegins, MenuBegins };

// Where `pack`, the next one, stands; then TakePack takes it into the track.
PackPlace PlaceOf(const RecordingTrack& track, const PackFacts& pack);
void TakePack(RecordingTrack* track, const PackFacts& pack, PackPlace place);

// How long the piece now followed plays, in 90 kHz ticks: from its earliest
// presentation time to its latest. False where no pack told one.
bool PieceLength(const RecordingTrack& track, std::uint64_t* ticks);
