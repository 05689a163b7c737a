// Text out to the standard streams, in what the reader on the other end expects.
#pragma once

#include <cstddef>

enum Stream { StandardOutput, StandardError };

// `literal` is one of the program's own texts, in the build's character set.
// False when the text could not all be written, also to a stream that the
// caller left closed; LastSystemError() (files.h) tells why.
bool PutLiteral(Stream stream, const char* literal);

// `text` is a string that the program came by as it ran, in its run-time
// form (see arguments.h): a path from the command line or a system error text.
bool PutRuntimeText(Stream stream, const char* text);

// True when the stream goes to a terminal (a console on Windows).
bool IsTerminal(Stream stream);

// How many characters `literal` (build character set) takes on the terminal.
std::size_t CharacterCount(const char* literal);
