// The two file operations the block copier needs; one implementation per platform.
#pragma once

#include <cstdint>

// A platform file handle (a HANDLE on Windows, a descriptor elsewhere) carried
// through the portable copier without its type.
typedef std::intptr_t BlockFile;

// Reads `capacity` bytes into `block`, fewer only where the file ends; `*delivered`
// is set to the number of bytes read, 0 at the end of the file. A pipe hands over
// what its writer has put in so far, so a short read is followed by more until the
// block is full or a read delivers nothing. Returns false when a read failed.
bool ReadBlock(BlockFile file, unsigned char* block, std::uint32_t capacity,
               std::uint32_t* delivered);

// All the bytes that ReadBlock has delivered so far, for a progress display
// of an image that has no position to ask (a pipe); safe on another thread.
std::uint64_t BytesDelivered();

// Writes `count` bytes from `block`. Returns false unless all of them were written.
bool WriteBlock(BlockFile file, const unsigned char* block, std::uint32_t count);
