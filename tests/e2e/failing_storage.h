// The failing mirror that CTest mounts for the window's storage tests
// (tests/faults_fs): where it is, and its rules, written by the tests.
#pragma once

#include <string>

// A second road to one folder (folder_alias.sh): a bindfs mirror of it and a
// drive letter on the mirror; false, with the reason, where there is none.
bool FolderAliasAvailable(std::string* why);
std::string AliasedFolder();      // the folder, as the program reaches it directly
std::string FolderMirror();       // the same folder through the mirror
std::string FolderMirrorDrive();  // the same through the drive letter ("M:")

// False, with the reason, where the fixture could not mount it.
bool FailingMirrorAvailable(std::string* why);

// A file in the mirror as the program opens it, and the same file in the
// folder behind it, where a test puts it.
std::string MirroredPath(const std::string& name);
std::string BackingPath(const std::string& name);

// Whether a read of `name` in the mirror has begun to hang.
bool HangBegun(const std::string& name);

// Replaces the mirror's rules with `json` (a JSON object of file name to
// faults); the next open of a file takes them.
bool WriteMirrorRules(const std::string& json);
