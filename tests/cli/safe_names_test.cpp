// File names in messages: what a terminal would act on is shown escaped, and nothing else changes.
#include <gtest/gtest.h>

#include "report.h"

namespace {

// u8 literals: the names are UTF-8 on every platform, whatever the build's character set.
struct NameCase {
    const char* name;
    const char* shown;
};

const NameCase kNames[] = {
    // Names with nothing odd stay as they are, Cyrillic and all.
    {u8"disc.nrg", u8"disc.nrg"},
    {u8"Видео с камеры/Отпуск.nrg", u8"Видео с камеры/Отпуск.nrg"},
    {u8"😀 « » — №", u8"😀 « » — №"},
    // A terminal's title and a cleared screen, a forged second line.
    {u8"\x1b]0;pwned\a\x1b[2J", u8"\\e]0;pwned\\a\\e[2J"},
    {u8"a\nkelto-extract: b", u8"a\\nkelto-extract: b"},
    {u8"\b\t\v\f\r\x7f\x01", u8"\\b\\t\\v\\f\\r\\x7f\\x01"},
    // C1 controls (U+009B is CSI), bidirectional overrides and separators.
    {u8"a\xc2\x9b" u8"2J", u8"a\\u009b2J"},
    {u8"photo\xe2\x80\xaegpj.exe", u8"photo\\u202egpj.exe"},
    {u8"\xe2\x80\x8e\xe2\x81\xa6\xd8\x9c\xe2\x80\xa8", u8"\\u200e\\u2066\\u061c\\u2028"},
    // Bytes that are no UTF-8: a stray continuation, a lead with no follower,
    // an overlong slash, a surrogate.
    {u8"a\x9b" u8"b", u8"a\\x9bb"},
    {u8"\xd0", u8"\\xd0"},
    {u8"\xc0\xaf", u8"\\xc0\\xaf"},
    {u8"\xed\xa0\x80", u8"\\xed\\xa0\\x80"},
};

TEST(SafeNames, WhatATerminalActsOnIsEscaped)
{
    for (const NameCase& c : kNames) {
        EXPECT_EQ(c.shown, EscapedName(c.name, false)) << c.shown;
        EXPECT_EQ(c.shown, EscapedName(c.name, true)) << c.shown;
    }
}

TEST(SafeNames, ABackslashIsToldFromAnEscape)
{
    // The four characters a, \, e, b, and a, ESC, b; and a path with them.
    struct {
        const char* name;
        bool backslashSeparates;
        const char* shown;
    } cases[] = {
        {u8"a\\eb", false, u8"a\\\\eb"},
        {u8"a\x1b" u8"b", false, u8"a\\eb"},
        {u8"C:\\Видео\\диск.nrg", false, u8"C:\\\\Видео\\\\диск.nrg"},
        // Where it is the path's separator, only a name that has other
        // escapes has its backslashes doubled.
        {u8"C:\\Видео\\диск.nrg", true, u8"C:\\Видео\\диск.nrg"},
        {u8"C:\\dir\\a\x1b" u8"b", true, u8"C:\\\\dir\\\\a\\eb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, EscapedName(c.name, c.backslashSeparates)) << c.shown;
    }
}

}  // namespace
