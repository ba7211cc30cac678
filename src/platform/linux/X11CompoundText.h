#pragma once

// Decoding X11 compound text (COMPOUND_TEXT), the ISO 2022 form in which Xlib
// clients such as xterm publish window names that are not plain ASCII:
// ASCII on the left half and Latin-1 on the right half by default, with
// escape sequences that switch either half to another character set or open
// a UTF-8 segment (ESC % G … ESC % @). ASCII, Latin-1 and UTF-8 are decoded;
// a character of any other set becomes U+FFFD, never a wrong letter. Pure:
// safe on any bytes, from any thread.

#include <QByteArray>
#include <QString>

namespace pierlane {

// The text of `bytes`, up to the first NUL. Escape and direction sequences
// are consumed, control characters other than tab and line feed dropped.
QString decodeCompoundText(const QByteArray& bytes);

} // namespace pierlane
