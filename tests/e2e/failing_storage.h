// The failing mirror that CTest mounts for the window's storage tests
// (tests/faults_fs): where it is, and its rules, written by the tests.
#pragma once

#include <string>

// False, with the reason, where the fixture could not mount it.
bool FailingMirrorAvailable(std::string* why);

// A file in the mirror as the program opens it, and the same file in the
// folder behind it, where a test puts it.
std::string MirroredPath(const std::string& name);
std::string BackingPath(const std::string& name);

// Replaces the mirror's rules with `json` (a JSON object of file name to
// faults); the next open of a file takes them.
bool WriteMirrorRules(const std::string& json);
