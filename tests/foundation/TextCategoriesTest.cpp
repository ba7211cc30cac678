// Control and format characters found in, and left out of, a text.
#include "foundation/TextCategories.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(TextCategories, ControlAndFormatCharactersAreFoundAndLeftOut)
{
    struct Case {
        const char* name;
        QString text;
        // False goes with an unchanged text in without, and true with a shortened one, so both
        // functions must agree on what counts.
        bool contains;
        QString without;
    };
    // U+E0001 takes two UTF-16 units, and neither surrogate is a format character by itself, so it
    // is found only by looking at whole code points. The emoji is such a pair too and must come
    // through intact.
    const Case cases[] = {
        {"plain", QStringLiteral("Deck.pptx"), false, QStringLiteral("Deck.pptx")},
        {"a line feed and a tab", QStringLiteral("Line\nbreak\tDeck"), true, QStringLiteral("LinebreakDeck")},
        {"NUL and DEL", QString(QChar(0)) + QStringLiteral("a") + QChar(0x7F), true, QStringLiteral("a")},
        {"a zero-width joiner and a right-to-left mark", QStringLiteral("a\u200Db\u200Fc"), true, QStringLiteral("abc")},
        {"a character beyond the first plane, kept", QStringLiteral("\U0001F600 slides"), false,
         QStringLiteral("\U0001F600 slides")},
        {"a format character beyond the first plane", QStringLiteral("x\U000E0001y"), true, QStringLiteral("xy")},
        {"accents stay", QStringLiteral("Pr\u00E9sentation"), false, QStringLiteral("Pr\u00E9sentation")},
        {"empty", QString(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(containsControlOrFormat(c.text), c.contains);
        EXPECT_EQ(removingControlAndFormat(c.text), c.without);
    }
}
