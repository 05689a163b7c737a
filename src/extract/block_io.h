// The seam between the portable copier and the platform's files: the two
// operations the copier needs, and below them what the same per-platform
// files hold for the command line alone.
#pragma once

#include <cstdint>

// A platform file handle (a HANDLE on Windows, a descriptor elsewhere) carried
// through the portable copier without its type.
typedef std::intptr_t BlockFile;

// ---- What the block copier needs ----

// Reads `capacity` bytes into `buffer`, fewer only where the file ends;
// `*delivered` is set to the number of bytes read, 0 at the end of the file. A
// pipe hands over what its writer has put in so far, so a short read is
// followed by more until the buffer is full or a read delivers nothing.
// Returns false when a read failed; `*delivered` then holds what came before
// the failure.
bool ReadBytes(BlockFile file, unsigned char* buffer, std::uint32_t capacity,
               std::uint32_t* delivered);

// Writes `count` bytes from `bytes`. Returns false unless all of them were
// written; `*written`, when given, tells how many were, also after a
// failure. The command line's messages go through it too.
bool WriteBytes(BlockFile file, const unsigned char* bytes, std::uint32_t count, std::uint32_t* written = nullptr);

// Moves the file's position to `offset` from its start. Only a copy that
// reads past unreadable blocks calls it, on a file or a disk.
bool SeekBytes(BlockFile file, std::uint64_t offset);

// ---- For the command line only: neither the copier nor the window's job calls these ----

// How long a stopped run waits, at each place where it could otherwise wait
// for ever, for something that may still come: the stop that a pipe's end
// brings with it, a message to a stalled reader, the live line's last write,
// a forced end's last words. Under Wine, Ctrl+C's handler was seen to start
// up to 5 ms after the end of a pipe whose writer the same Ctrl+C ended,
// with every core busy: this leaves room for a much slower system and is
// still too short for a user to notice.
constexpr unsigned STOP_PATIENCE_MS = 200;

// All the bytes that ReadBytes has delivered so far, for a progress display
// of an image that has no position to ask (a pipe); safe on another thread.
std::uint64_t BytesDelivered();

// A read or write that waits on another program (a pipe, a FIFO, a terminal)
// could wait for ever; a stop must be able to end it (interrupt.h has the
// whole road of a stop). Once the command line has called EnableStopWaits,
// StopWaits ends such waits, now and later:
// - on POSIX, a file named to MakeWaitsStoppable is waited for in poll()
//   beside a pipe of the stop's own, and the read or write then fails with
//   EINTR; a call that a signal interrupts is not tried again either.
//   StopWaits is safe in a signal handler.
// - on Windows, a ReadFile or WriteFile blocked on a pipe cannot be ended;
//   but when a read on a pipe finds the pipe's end, or a write on a pipe
//   fails, it waits STOP_PATIENCE_MS for a stop, and if one comes the call
//   fails with ERROR_OPERATION_ABORTED: the end was the stop's doing (a
//   program at the pipe's other end ended by the same Ctrl+C).
// Files and disks never wait. False when the means cannot be made.
bool EnableStopWaits();
void StopWaits();
bool WaitsStopped();
#if !defined(_WIN32)
// A pipe, FIFO, terminal or socket: its reads and writes wait beside the
// stop. False when it cannot be watched.
bool MakeWaitsStoppable(BlockFile file);
#endif
