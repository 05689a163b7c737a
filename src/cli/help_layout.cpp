// Wrapping the help's paragraphs and entries, counted in characters.
#include "help_layout.h"

#include "progress_line.h"

namespace {

const std::size_t TERM_INDENT = 2;
const std::size_t COLUMN_GAP = 2;

// Splits at spaces only; a run of spaces, or one at either end, yields no empty word, so such
// spacing is lost in the wrapped text.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// `text` wrapped into lines of at most `width` characters, each of its own
// lines begun afresh; a word longer than the width stands on a line alone.
std::vector<std::string> Wrap(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The `<=` gives an empty text one empty line, and a text ending in a line break an empty last
    // line.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (const std::string& word : Words(text.substr(at, end - at))) {
            // The 1 is the joining space: at width 10, words of 4 and 5 characters share a line (4
            // + 1 + 5 = 10). The check for an empty line keeps an overlong word from pushing a
            // blank line before itself.
            if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Lays out the entries from `first` up to but not including `last`, measuring all their terms
// before writing any, since the longest one sets the column.
void LayOutTable(const std::vector<HelpBlock>& blocks, std::size_t first, std::size_t last, std::size_t width,
                 std::string* out)
{
    std::size_t termWidth = 0;
    for (std::size_t i = first; i < last; ++i) {
        std::size_t length = CharacterCount(blocks[i].term);
        if (length > termWidth) termWidth = length;
    }
    // With terms of 2 and 6 characters, the second column begins after 2 + 6 + 2 = 10.
    std::size_t column = TERM_INDENT + termWidth + COLUMN_GAP;
    std::string indent(column, ' ');
    for (std::size_t i = first; i < last; ++i) {
        std::string term = std::string(TERM_INDENT, ' ') + blocks[i].term;
        // Padded by characters rather than bytes, so that terms with multi-byte characters still
        // line up.
        term += std::string(column - CharacterCount(term), ' ');
        std::vector<std::string> lines = Wrap(blocks[i].text, width - column);
        // Wrap returns at least one line, so an entry with an empty text still shows its term.
        for (std::size_t n = 0; n < lines.size(); ++n) *out += (n == 0 ? term : indent) + lines[n] + "\n";
    }
}

}  // namespace

std::string LayOutHelp(const std::vector<HelpBlock>& blocks, std::size_t width)
{
    std::string out;
    // No step in the loop header: a table moves `i` past its whole run of entries, a paragraph by
    // one.
    for (std::size_t i = 0; i < blocks.size();) {
        if (blocks[i].entry) {
            std::size_t last = i;
            while (last < blocks.size() && blocks[last].entry) ++last;
            LayOutTable(blocks, i, last, width, &out);
            i = last;
            continue;
        }
        if (blocks[i].text.empty()) {
            out += "\n";
        } else {
            for (const std::string& line : Wrap(blocks[i].text, width)) out += line + "\n";
        }
        ++i;
    }
    return out;
}
