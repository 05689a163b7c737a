// Builds test images with a distinct byte pattern in every block, so that a
// dropped, repeated or reordered block shows in a comparison.
#include "image_builder.h"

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
