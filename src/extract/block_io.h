// The two file operations the block copier needs; one implementation per platform.
#pragma once

#include <cstdint>

// A platform file handle (a HANDLE on Windows, a descriptor elsewhere) carried
// through the portable copier without its type.
typedef std::intptr_t BlockFile;

// Reads up to `capacity` bytes into `block`; `*delivered` is set to the number
// of bytes read, 0 at the end of the file. Returns false when the read failed.
bool ReadBlock(BlockFile file, unsigned char* block, std::uint32_t capacity,
               std::uint32_t* delivered);

// Writes `count` bytes from `block`. Returns false unless all of them were written.
bool WriteBlock(BlockFile file, const unsigned char* block, std::uint32_t count);
