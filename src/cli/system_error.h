// The error of the last failed platform call, for the messages that give its reason.
#pragma once

#include <string>

// The error of the last failed platform call on this thread, 0 when none; and its text.
void ClearSystemError();
int LastSystemError();
std::string SystemErrorText(int error);
