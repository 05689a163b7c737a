// Text out to the standard streams, in what the reader on the other end expects.
#pragma once

enum Stream { StandardInput, StandardOutput, StandardError };

// `literal` is one of the program's own texts, in the build's character set.
// False when the text could not all be written, also to a stream that the
// caller left closed; LastSystemError() (system_error.h) tells why.
bool PutLiteral(Stream stream, const char* literal);

// The live line's drawing, from its own thread: as PutLiteral, but never
// through the bounded writes that follow a stop (console_posix.cpp), which
// belong to the copier's thread.
bool PutLiveLine(Stream stream, const char* literal);

// `text` is a string that the program came by as it ran, in its run-time
// form (see process_setup.h): a path from the command line or a system error text.
bool PutRuntimeText(Stream stream, const char* text);

// True when the stream comes from or goes to a terminal (a console on Windows).
bool IsTerminal(Stream stream);

// The width of the terminal that the stream goes to, in columns; 0 when it
// is none or does not tell.
int TerminalColumns(Stream stream);

// A console of the program's own, which closes as it ends: a double-click in
// Explorer starts it so. First thing in main, NoteOwnConsole looks whether
// the program is its console's only one (on Windows; never on POSIX, where
// a terminal is not the program's own). At the end, HoldOwnConsole then
// says that this is the command-line program and that the window is
// kelto.exe, and waits for a key, unless a standard stream is redirected.
// Never where a shell or another program shares the console.
void NoteOwnConsole();
void HoldOwnConsole();
