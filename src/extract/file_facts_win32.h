// What a Win32 handle tells of its file, for the window's job and the
// command line alike: its identity, and its removal through the handle.
#pragma once

#include <windows.h>

#include "file_identity.h"

// The file's number and its volume's serial, asked of the file system
// directly; only a file or a disk on a disk has an identity.
FileIdentity IdentityOf(HANDLE handle);

// Marks the handle's own file for removal when the handle closes: never
// another file that has come to its path meanwhile. Needs DELETE access.
// False, with GetLastError set, when the system refuses.
bool RemoveWhenClosed(HANDLE handle);
