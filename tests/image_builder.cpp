// Builds test images with a distinct byte pattern in every block, so that a
// dropped, repeated or reordered block shows in a comparison.
#include "image_builder.h"

#include <algorithm>

namespace {

const std::size_t BLOCK = 2048;
const unsigned char START_CODE[4] = {0x00, 0x00, 0x01, 0xBA};

void AppendPattern(std::vector<unsigned char>& image, std::size_t count, std::uint32_t seed)
{
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        unsigned char byte = static_cast<unsigned char>(x >> 16);
        // Keep the start code out of the filler; 0xBA never appears in it.
        image.push_back(byte == 0xBA ? 0xBB : byte);
    }
}

// Writes the start code at `at`, or as much of it as fits before the end.
void Stamp(std::vector<unsigned char>& image, std::size_t at)
{
    for (std::size_t i = 0; i < 4 && at + i < image.size(); ++i) image[at + i] = START_CODE[i];
}

}  // namespace

std::vector<unsigned char> BuildImage(const std::string& layout, std::size_t tailBytes,
                                      bool tailIsMarker)
{
    std::vector<unsigned char> image;
    std::uint32_t seed = 1;
    for (char kind : layout) {
        std::size_t begin = image.size();
        AppendPattern(image, BLOCK, seed++);
        if (kind == 'M') Stamp(image, begin);
        if (kind == 'o') {
            Stamp(image, begin + 4);
            Stamp(image, begin + 1024);
        }
    }
    std::size_t tailBegin = image.size();
    AppendPattern(image, tailBytes, seed);
    if (tailIsMarker) Stamp(image, tailBegin);
    return image;
}

std::vector<unsigned char> TailFrom(const std::vector<unsigned char>& image, std::size_t offset)
{
    if (offset >= image.size()) return {};
    return std::vector<unsigned char>(image.begin() + static_cast<std::ptrdiff_t>(offset), image.end());
}

std::vector<unsigned char> BuildPack(const PackSpec& spec)
{
    std::vector<unsigned char> block;
    AppendPattern(block, BLOCK, static_cast<std::uint32_t>(spec.clock + 7));
    if (spec.gap) return block;
    std::uint64_t c = spec.clock;
    const unsigned char header[14] = {
        0x00, 0x00, 0x01, 0xBA,
        static_cast<unsigned char>(0x44 | ((c >> 27) & 0x38) | ((c >> 28) & 0x03)),
        static_cast<unsigned char>(c >> 20),
        static_cast<unsigned char>(((c >> 12) & 0xF8) | 0x04 | ((c >> 13) & 0x03)),
        static_cast<unsigned char>(c >> 5),
        static_cast<unsigned char>(((c << 3) & 0xF8) | 0x04),
        0x01, 0x01, 0x89, 0xC3, 0xF8};
    std::copy(header, header + 14, block.begin());
    auto put = [&block](std::size_t at, std::initializer_list<unsigned char> bytes) {
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
    };
    auto put32 = [&block](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    if (spec.nav) {
        put(0x0E, {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12});
        put(0x26, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00});
        put32(0x2D, spec.navBlock);
        put(0x8D, {0x00, static_cast<unsigned char>(spec.buttons ? 0x01 : 0x00)});
        block[0x9E] = spec.buttons ? 3 : 0;
        put(0x400, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01});
        put32(0x407, static_cast<std::uint32_t>(spec.clock));
        put32(0x40B, spec.navBlock);
        put(0x41F, {static_cast<unsigned char>(spec.vobId >> 8), static_cast<unsigned char>(spec.vobId), 0x00,
                    spec.cellId});
        return block;
    }
    // A video packet that fills the pack, with its presentation time where it has one.
    std::uint64_t p = spec.pts;
    put(0x0E, {0x00, 0x00, 0x01, 0xE0, 0x07, 0xEC, 0x81, static_cast<unsigned char>(spec.hasPts ? 0x80 : 0x00),
               static_cast<unsigned char>(spec.hasPts ? 5 : 0)});
    if (spec.hasPts) {
        put(0x17, {static_cast<unsigned char>(0x21 | ((p >> 29) & 0x0E)), static_cast<unsigned char>(p >> 22),
                   static_cast<unsigned char>(((p >> 14) & 0xFE) | 0x01), static_cast<unsigned char>(p >> 7),
                   static_cast<unsigned char>(((p << 1) & 0xFE) | 0x01)});
    }
    return block;
}

std::vector<unsigned char> BuildPacks(const std::vector<PackSpec>& blocks)
{
    std::vector<unsigned char> image;
    for (const PackSpec& spec : blocks) {
        std::vector<unsigned char> block = BuildPack(spec);
        image.insert(image.end(), block.begin(), block.end());
    }
    return image;
}
