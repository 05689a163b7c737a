// The help's layout: paragraphs and two-column entries wrapped to a width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A paragraph (a blank line when its text is empty), or an entry: an option
// or an exit code with what it does. Consecutive entries form a table whose
// second column begins where the longest term leaves room; the text of
// either is wrapped between words, and a text's own line breaks begin a new
// line.
struct HelpBlock {
    bool entry;
    std::string term;
    std::string text;
};

// The blocks laid out, each line at most `width` characters.
std::string LayOutHelp(const std::vector<HelpBlock>& blocks, std::size_t width);
