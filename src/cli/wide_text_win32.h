// Conversions between UTF-16 and the byte strings of a code page.
#pragma once

#include <windows.h>

#include <string>

// The program's texts are literals in Windows-1251 whatever the system's code page.
constexpr UINT BUILD_CODE_PAGE = 1251;

std::wstring WideFromNarrow(const char* text, UINT codePage);
std::string NarrowFromWide(const wchar_t* text, UINT codePage);
