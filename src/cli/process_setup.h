// What the process needs before it reads its arguments or writes a word.
#pragma once

// Once, first thing in main. On Windows: DLLs from the system folder only.
// On POSIX: placeholders on standard descriptors left closed, the signals
// that would end the program without its tidy-up turned into errors, and
// the locale for system error texts.
void SetUpProcess();
