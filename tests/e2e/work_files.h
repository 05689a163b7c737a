// The tests' own folders: making and clearing them, what they hold, and a file's checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes `folder` and the folders above it that are missing; true when it exists afterwards.
bool MakeFolders(const std::string& folder);

// Deletes `folder` with everything in it, read-only files too; nothing when it is absent.
void RemoveTree(const std::string& folder);

// Everything below `folder`, as paths relative to it ("a\b.vob"; folders end in '\'), sorted.
std::vector<std::string> ListTree(const std::string& folder);

// Whether file `a` holds, from byte `offsetA` on, the first `length` bytes of file `b`.
bool SameBytes(const std::string& a, std::uint64_t offsetA, const std::string& b,
               std::uint64_t length);

// A 64-bit checksum of the file's bytes and length; 0 when it cannot be read.
std::uint64_t FileChecksum(const std::string& path);
