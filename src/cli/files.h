// Opening, measuring, closing and removing the two files of an extraction.
#pragma once

#include <cstdint>
#include <string>

#include "block_io.h"

// What makes a file the same file by whatever path it is reached.
struct FileIdentity {
    bool known;
    std::uint64_t volume;
    std::uint64_t index;
};

struct ImageFile {
    BlockFile file;
    FileIdentity identity;
    std::int64_t size;  // -1 when the image has none to tell (a pipe)
};

struct OutputFile {
    BlockFile file;
    bool plainFile;  // a regular file, emptied or created here; else a device or a pipe
};

enum OutputOpen {
    OutputOpened,
    OutputExists,   // a regular file is there and replacing it was not asked for
    OutputIsImage,  // the path leads to the image itself; nothing was changed
    OutputFailed,   // the platform refused; LastSystemError() tells why
};

// Opens the image for reading, at its start. A directory is refused.
bool OpenImage(const char* path, ImageFile* image);

// Creates the output, or empties an existing regular file when `replace`;
// a device or a pipe is written as it is. Never touches the image.
OutputOpen OpenOutput(const char* path, bool replace, const FileIdentity& image, OutputFile* output);

// The file's current position, or -1 when it has none.
std::int64_t CurrentOffset(BlockFile file);

// False when closing reports an error (a delayed write failure).
bool CloseFile(BlockFile file);

void RemoveFile(const char* path);

// The error of the last failed platform call on this thread, 0 when none; and its text.
void ClearSystemError();
int LastSystemError();
std::string SystemErrorText(int error);
