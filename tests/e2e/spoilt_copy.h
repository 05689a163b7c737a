// A copy of a program in which some of the names that it looks up are spoilt, so that the look-ups fail.
#pragma once

#include <string>
#include <vector>

// Copies the program `from` to `to` with each of `names` (a function or a
// DLL that the program looks up by name: "SetDllDirectoryA") spoilt in the
// copy's bytes, its last letter made '_', so that the look-up finds nothing.
// False, with the reason in *problem, when the copy cannot be made or a name
// is not in the program as a string of its own.
bool CopyWithNamesSpoilt(const std::string& from, const std::string& to,
                         const std::vector<std::string>& names, std::string* problem);
