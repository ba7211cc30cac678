#pragma once

// Checks of text by the Unicode general categories of its characters.

#include <QString>

namespace pierlane {

// Whether `text` holds a control (Cc) or format (Cf) character, such as a
// line feed, NUL or a zero-width joiner: characters that make a path, URL or
// token read differently from what a person sees.
bool containsControlOrFormat(const QString& text);
// `text` with every such character left out.
QString removingControlAndFormat(const QString& text);

// The value of an ASCII hexadecimal digit (either case), or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace pierlane
