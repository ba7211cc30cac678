/*
 * Compares the bytes that json::appendEscapedString writes with exact expected bytes, from plain
 * text through escapes and multi-byte letters to broken surrogates.
 */
#include "foundation/Json.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

TEST(JsonEscapedString, WritesUtf8WithTheEscapesOfByteExactDocuments)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("abc"), "\"abc\""},
        {"empty", QString(), "\"\""},
        {"quote and backslash", QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {"solidus", QStringLiteral("file:///a/b"), "\"file:\\/\\/\\/a\\/b\""},
        {"named controls", QStringLiteral("\b\f\n\r\t"), "\"\\b\\f\\n\\r\\t\""},
        {"other controls", QString(QChar(0x01)) + QChar(0x1F) + QChar(0), "\"\\u0001\\u001f\\u0000\""},
        {"delete is not escaped", QString(QChar(0x7F)), "\"\x7F\""},
        {"two-byte letter", QStringLiteral("é"), "\"\xC3\xA9\""},
        {"three-byte letter", QStringLiteral("映"), "\"\xE6\x98\xA0\""},
        {"line separator", QString(QChar(0x2028)), "\"\xE2\x80\xA8\""},
        {"surrogate pair", QString::fromUcs4(U"\U0001F600", 1), "\"\xF0\x9F\x98\x80\""},
        {"lone high surrogate", QString(QChar(0xD83D)) + QLatin1Char('x'), "\"?x\""},
        {"lone low surrogate at the end", QString(QChar(0xDE00)), "\"?\""},
    };
    for (const Case& c : cases) {
        // The buffer starts non-empty to show that the function appends and keeps what is already
        // there.
        QByteArray out = "<";
        json::appendEscapedString(out, c.text);
        EXPECT_EQ(out, "<" + c.expected) << c.name;
    }
}

} // namespace
} // namespace pierlane
