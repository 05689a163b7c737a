// The seam between the portable copier and the platform's files: the three
// operations that it reads and writes with, one implementation per platform.
#pragma once

#include <cstdint>

// A platform file handle (a HANDLE on Windows, a descriptor elsewhere) carried
// through the portable copier without its type.
typedef std::intptr_t BlockFile;

// Reads `capacity` bytes into `buffer`, fewer only where the file ends;
// `*delivered` is set to the number of bytes read, 0 at the end of the file. A
// pipe hands over what its writer has put in so far, so a short read is
// followed by more until the buffer is full or a read delivers nothing.
// Returns false when a read failed; `*delivered` then holds what came before
// the failure. A read that a caught signal cuts short fails too (EINTR): a
// program catches signals only to stop, never to be resumed.
bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity, std::uint32_t* delivered);

// After a ReadBytes that failed: whether the medium failed there, as a
// scratch or a bad sector fails (EIO; on Windows the CRC and sector errors),
// rather than a device or a share that has gone (ENOTCONN, ENODEV, ENXIO,
// ESTALE; ERROR_DEV_NOT_EXIST, ERROR_NETNAME_DELETED, ...) or anything
// else. Only the medium's failure is a place to read past.
bool ReadFailedOnTheMedium();

// Writes `count` bytes from `bytes`. Returns false unless all of them were
// written, also when a caught signal cut the write short; `*written`, when
// given, tells how many were, also after a failure.
bool WriteBytes(BlockFile file, const unsigned char* bytes, std::uint32_t count, std::uint32_t* written = nullptr);

// Moves the file's position to `offset` from its start. Only reads of a file
// or a disk past unreadable blocks call it.
bool SeekBytes(BlockFile file, std::uint64_t offset);
