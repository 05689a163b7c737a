// Escaping the characters of a file name that a terminal would act on.
#include "safe_names.h"

#include <cstdint>

namespace {

const char HEX[] = "0123456789abcdef";

std::string ByteEscape(unsigned char byte)
{
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case 0x1B: return "\\e";
    }
    return std::string("\\x") + HEX[byte >> 4] + HEX[byte & 0xF];
}

std::string CodePointEscape(std::uint32_t c)
{
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) text += HEX[(c >> shift) & 0xF];
    return text;
}

// Characters that reorder or break the text around them on a terminal.
bool IsLayoutControl(std::uint32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

// The length of the well-formed UTF-8 sequence at `at`, and its code point;
// 0 when the bytes there are not one.
std::size_t Sequence(const std::string& text, std::size_t at, std::uint32_t* c)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                         : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    *c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        *c = (*c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no characters.
    static const std::uint32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (*c < SMALLEST[length] || (*c >= 0xD800 && *c <= 0xDFFF) || *c > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string EscapedName(const std::string& name)
{
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t c = 0;
        std::size_t length = Sequence(name, at, &c);
        if (length == 0) {
            shown += ByteEscape(static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            shown += ByteEscape(static_cast<unsigned char>(c));
        } else if (IsLayoutControl(c)) {
            shown += CodePointEscape(c);
        } else {
            shown.append(name, at, length);
        }
        at += length;
    }
    return shown;
}
