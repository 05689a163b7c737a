// Conversions between UTF-16 and the byte strings of a code page.
#pragma once

#include <windows.h>

#include <string>

std::wstring WideFromNarrow(const char* text, UINT codePage);
std::string NarrowFromWide(const wchar_t* text, UINT codePage);
