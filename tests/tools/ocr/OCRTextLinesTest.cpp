#include "tools/ocr/OCRTextLines.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(OCRTextLines, JoinsNonEmptyLinesWithOneLineFeedWithinTheByteBudget)
{
    struct Case {
        const char* name;
        QStringList lines;
        qint64 textBytes;
        OCROutcome<QString> expected;
    };
    const Case cases[] = {
        {"nothing read", {}, 2'097'152, QString()},
        {"an empty line adds no separator", {"a", "", "b"}, 2'097'152, QStringLiteral("a\nb")},
        {"only empty lines", {"", ""}, 2'097'152, QString()},
        {"fits exactly", {"ab", "c"}, 4, QStringLiteral("ab\nc")},
        {"one byte short", {"ab", "c"}, 3, OCRError::textTooLarge},
        {"the first line alone is too long", {"abcd"}, 3, OCRError::textTooLarge},
        // é is two bytes in UTF-8: 2 + 1 + 2 = 5.
        {"bytes, not characters", {QStringLiteral("\u00e9"), QStringLiteral("\u00e9")}, 4, OCRError::textTooLarge},
        {"bytes fit", {QStringLiteral("\u00e9"), QStringLiteral("\u00e9")}, 5, QStringLiteral("\u00e9\n\u00e9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRTextLines::join(c.lines, c.textBytes), c.expected) << c.name;
}

} // namespace
