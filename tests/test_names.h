// A table row's name as GoogleTest takes it for a test's name: letters and digits, '_' for the rest.
#pragma once

#include <cctype>
#include <string>

inline std::string TestNameOf(const char* name)
{
    std::string n;
    for (const char* p = name; *p != '\0'; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}
