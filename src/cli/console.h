// Text out to the standard streams, in what the reader on the other end expects.
#pragma once

#include <cstddef>

enum Stream { StandardOutput, StandardError };

// Once at start-up: takes what the environment says about the terminal's text.
void SetUpConsole();

// `text` is in the build's character set (the program's literals).
void PutText(Stream stream, const char* text);

// `name` is one of the program's own strings: a path from the command line or
// a system error text (see arguments.h).
void PutName(Stream stream, const char* name);

// True when the stream goes to a terminal (a console on Windows).
bool IsTerminal(Stream stream);

// How many characters `text` (build character set) takes on the terminal.
std::size_t CharacterCount(const char* text);
