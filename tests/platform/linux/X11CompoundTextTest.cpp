// Compound text as Xlib clients write window names: the default halves,
// UTF-8 segments, switched character sets and broken sequences.
#include "platform/linux/X11CompoundText.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(X11CompoundText, DecodesWhatXlibClientsWrite)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Texts with a NUL inside are given a length, as QByteArray would otherwise stop at it. The
    // literal after `\x9b` is split because a hex escape would swallow the digit 2. An extended
    // segment carries its length in two bytes, each less 128: 0x80 0x83 is 0 * 128 + 3, so "xyz"
    // is skipped, one replacement character stands for it and "b" remains. 0x80 0xff claims 127
    // bytes, more than there are, and ends the text. In a double-byte set each byte gives its own
    // replacement character, hence two for 0x30 0x21.
    const Case cases[] = {
        {"plain ASCII", QByteArray("Song - YouTube Music"), QStringLiteral("Song - YouTube Music")},
        {"Latin-1 on the right half", QByteArray("Caf\xe9"), QStringLiteral(u"Caf\u00E9")},
        // What xterm publishes for "Café – Song".
        {"Latin-1 then a UTF-8 segment", QByteArray("Caf\xe9 \x1b%G\xe2\x80\x93\x1b%@ Song"),
         QStringLiteral(u"Caf\u00E9 \u2013 Song")},
        {"a UTF-8 segment to the end", QByteArray("\x1b%G\xe6\x97\xa5\xe6\x9c\xac"), QStringLiteral(u"\u65E5\u672C")},
        {"invalid UTF-8 in a segment", QByteArray("a\x1b%G\xff\x1b%@b"), QStringLiteral(u"a\uFFFDb")},
        {"Latin-1 designated explicitly", QByteArray("\x1b-A\xe9"), QStringLiteral(u"\u00E9")},
        {"another right half is not Latin-1", QByteArray("\x1b-B\xe9x"), QStringLiteral(u"\uFFFDx")},
        {"back to Latin-1", QByteArray("\x1b-L\xe9\x1b-A\xe9"), QStringLiteral(u"\uFFFD\u00E9")},
        {"a double-byte set on the left", QByteArray("\x1b$(B\x30\x21\x1b(Bok"),
         QStringLiteral(u"\uFFFD\uFFFDok")},
        {"direction sequences are consumed", QByteArray("\x9b" "2]abc\x9b]"), QStringLiteral("abc")},
        {"controls dropped, tab and line feed kept", QByteArray("a\x01\tb\nc\x7f\x85"), QStringLiteral("a\tb\nc")},
        {"controls inside a UTF-8 segment dropped", QByteArray("\x1b%G\x01x\xc2\x85y\x1b%@"), QStringLiteral("xy")},
        {"ends at a NUL", QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {"a UTF-8 segment ends at a NUL", QByteArray("\x1b%Gab\0cd", 8), QStringLiteral("ab")},
        {"a broken escape ends the text", QByteArray("ab\x1b%"), QStringLiteral("ab")},
        {"an extended segment is skipped",
         QByteArray("a\x1b%/1\x80\x83xyzb"), QStringLiteral(u"a\uFFFDb")},
        {"an extended segment longer than the text", QByteArray("a\x1b%/1\x80\xff"), QStringLiteral(u"a\uFFFD")},
        {"empty", QByteArray(), QString()},
    };
    // The row's name is printed with a mismatch, since the decoded texts alone can be hard to tell
    // apart.
    for (const Case& c : cases)
        EXPECT_EQ(decodeCompoundText(c.bytes), c.text) << c.name;
}
