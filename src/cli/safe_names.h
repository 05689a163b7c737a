// File names as messages show them: nothing in a name can drive the terminal.
#pragma once

#include <string>

// `name` (UTF-8, as the program's strings are) with what a terminal would
// act on shown as escapes a user can still read and copy: C0 controls and
// DEL as \a \b \t \n \v \f \r \e or \xNN, C1 controls, the bidirectional
// controls and the line and paragraph separators as \uNNNN, and bytes that
// are not valid UTF-8 as \xNN. A name with none of them comes back as it is.
std::string EscapedName(const std::string& name);
