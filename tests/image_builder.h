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
