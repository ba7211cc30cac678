/*
 * Pins the raw words of the clipboard kinds and their order, converting each kind to its word and
 * back.
 */
#include "clipboard/ClipboardManagerKind.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(ClipboardManagerKind, RawValuesRoundTripInDeclarationOrder)
{
    const std::vector<ClipboardManagerKind>& cases = allCases<ClipboardManagerKind>();
    const QStringList words{QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("link"),
                            QStringLiteral("file")};
    // Stops here on a mismatch, because the loop indexes the word list with positions from the
    // case list.
    ASSERT_EQ(cases.size(), size_t(words.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), words.at(qsizetype(i)));
        EXPECT_EQ(fromRawValue<ClipboardManagerKind>(words.at(qsizetype(i))), cases[i]);
    }
    // Matching is exact: a capital, a plural or an empty word gives no value.
    for (const char* other : {"video", "Text", "", "files"})
        EXPECT_FALSE(fromRawValue<ClipboardManagerKind>(QString::fromLatin1(other)).has_value()) << other;
}

} // namespace
