// CopyWithNamesSpoilt: the program's bytes copied with some of its look-up names spoilt.
#include "spoilt_copy.h"

#include <algorithm>

#include "e2e_paths.h"

bool CopyWithNamesSpoilt(const std::string& from, const std::string& to,
                         const std::vector<std::string>& names, std::string* problem)
{
    std::vector<unsigned char> bytes = ReadWholeFile(from);
    if (bytes.empty()) {
        *problem = "cannot read " + from;
        return false;
    }
    for (const std::string& name : names) {
        // The name with the ends of a string of its own on either side.
        const std::string wanted = std::string(1, '\0') + name + std::string(1, '\0');
        int found = 0;
        auto at = bytes.begin();
        while ((at = std::search(at, bytes.end(), wanted.begin(), wanted.end())) != bytes.end()) {
            at[name.size()] = '_';
            ++found;
            ++at;
        }
        if (found == 0) {
            *problem = "no name " + name + " in " + from;
            return false;
        }
    }
    WriteWholeFile(to, bytes);
    if (FileSize(to) != static_cast<long long>(bytes.size())) {
        *problem = "cannot write " + to;
        return false;
    }
    return true;
}
