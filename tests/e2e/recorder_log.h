// What the recorder was asked to open, and whether a recorder still runs.
#pragma once

#include <string>
#include <vector>

// The log every recorder of this run appends to.
std::string RecorderLogPath();

// The command line that the shell runs for a target: the recorder, the log, the target.
std::string RecorderCommand();

void ClearRecorderLog();

// The targets recorded so far, one per start of the recorder, sorted.
std::vector<std::string> RecordedTargets();

// Waits until no recorder process is left, so that every one started has written its line.
bool WaitForRecordersToEnd();
