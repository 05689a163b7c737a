// The process's standard streams and its start: texts out to the streams
// in what the reader at the other end expects, what they are connected to,
// the arguments in the program's own form, and a console of its own.
#pragma once

#include <string>
#include <vector>

enum Stream { StandardInput, StandardOutput, StandardError };

// Once, first thing in main. On Windows: DLLs from the system folder only.
// On POSIX: placeholders on standard descriptors left closed, the signals
// that would end the program without its tidy-up turned into errors, and
// the locale for system error texts.
//
// Returns the arguments after the program's name as the program's own
// strings: the bytes given on POSIX, UTF-8 on Windows (taken from the UTF-16
// command line, since argv holds only what the ANSI code page can spell).
std::vector<std::string> SetUpProcess(int argc, char** argv);

// False for a standard stream that the caller left closed, which "-" then
// names nothing of; the system's last error says so.
bool StandardStreamGiven(Stream stream);

// `text` is UTF-8, as every text of the program is at run time: its own,
// the names it was given and the system's reasons. False when it could not
// all be written, also to a stream that the caller left closed, with the
// system's last error telling why. After a stop, a write that waits on a
// stalled reader is cut short (stop.h), and no later one is tried.
bool PutText(Stream stream, const std::string& text);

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
