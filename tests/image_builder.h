// Small disc images for tests, described block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One character per 2048-byte block:
//   'M'  a marker block (begins with 00 00 01 BA)
//   '.'  an ordinary block of varied bytes, no start code anywhere
//   'o'  a block holding the start code only at offsets 4 and 1024
// then `tailBytes` more bytes, a marker's beginning when `tailIsMarker`.
std::vector<unsigned char> BuildImage(const std::string& layout, std::size_t tailBytes = 0,
                                      bool tailIsMarker = false);

// The bytes of `image` from `offset` to its end.
std::vector<unsigned char> TailFrom(const std::vector<unsigned char>& image, std::size_t offset);

// A block that is an MPEG-2 pack, as a DVD's video has them: its clock, and
// either a NAV pack's fields or a video packet with a presentation time.
struct PackSpec {
    std::uint64_t clock;  // the SCR's base, 90 kHz
    bool nav = false;
    std::uint16_t vobId = 0;
    std::uint8_t cellId = 0;
    std::uint32_t navBlock = 0;
    bool buttons = false;  // the PCI's highlight information: a menu's
    bool hasPts = false;
    std::uint64_t pts = 0;
    bool gap = false;      // not a pack at all: a block of varied bytes (a scratch, a file's data)
};

std::vector<unsigned char> BuildPack(const PackSpec& spec);

// The blocks one after another.
std::vector<unsigned char> BuildPacks(const std::vector<PackSpec>& blocks);
