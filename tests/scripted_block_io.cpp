// ReadBytes and WriteBytes over a BlockScript, in place of the platform's files.
#include "scripted_block_io.h"

#include <algorithm>

#include "block_io.h"

BlockScript* activeScript = nullptr;

bool ReadBytes(BlockFile, unsigned char* buffer, std::uint32_t capacity, std::uint32_t* delivered)
{
    BlockScript& s = *activeScript;
    ++s.reads;
    *delivered = 0;
    bool ok = s.reads != s.failReadAt;
    if (ok) {
        std::uint64_t left = s.image.size() - s.readPosition;
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, left));
        std::copy_n(s.image.begin() + static_cast<std::ptrdiff_t>(s.readPosition), n, buffer);
        s.readPosition += n;
        *delivered = n;
        // A file still being written: it is longer by the time of the next read.
        if (n < capacity) {
            s.image.insert(s.image.end(), s.growth.begin(), s.growth.end());
            s.growth.clear();
        }
    }
    if (s.reads == s.stopAfterRead) s.stopRequested = true;
    return ok;
}

bool WriteBytes(BlockFile, const unsigned char* bytes, std::uint32_t count)
{
    BlockScript& s = *activeScript;
    ++s.writes;
    bool ok = true;
    if (s.writes == s.failWriteAt) {
        ok = false;
    } else {
        std::uint32_t taken = s.writes == s.shortWriteAt ? count - 1 : count;
        s.output.insert(s.output.end(), bytes, bytes + taken);
        ok = taken == count;
    }
    if (s.writes == s.stopAfterWrite) s.stopRequested = true;
    return ok;
}
