#include "widgets/utility/UtilityText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// Emoji built from several scalars: a family joined by ZWJ, a thumbs-up with
// a skin-tone modifier, a flag of two regional indicators.
const QString kFamilyEmoji = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kThumbEmoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
const QString kFlagEmoji = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
const QString kLoneSurrogate = QString(QChar(0xD800));

struct TextRuleRow {
    const char* name;
    std::function<QString(const QString&)> rule;
    QString input;
    QString expected;
};

struct OptionalTextRuleRow {
    const char* name;
    std::function<std::optional<QString>(const QString&)> rule;
    QString input;
    std::optional<QString> expected;
};

} // namespace

TEST(UtilityTextRulesTest, transformsKeepCharactersWhole)
{
    const std::vector<TextRuleRow> rows {
        { "invert keeps a ZWJ family whole", utilityText::inverted, "a" + kFamilyEmoji + "b", "b" + kFamilyEmoji + "a" },
        { "invert keeps a skin tone on its hand", utilityText::inverted, kThumbEmoji + "x", "x" + kThumbEmoji },
        { "invert keeps two combining marks on their letter", utilityText::inverted, "a\u0301\u0323z", "za\u0301\u0323" },
        { "invert keeps CR LF together", utilityText::inverted, "a\r\nb", "b\r\na" },
        { "invert of nothing", utilityText::inverted, "", "" },
        { "reverse lines over CR LF", utilityText::reversedLines, "one\r\ntwo\r\n", "two\none" },
        { "reverse lines over NEL and LS", utilityText::reversedLines, "a\u0085b\u2028c", "c\nb\na" },
        { "sentence case of a combining start", utilityText::sentenceCased, "e\u0301COLE", "E\u0301cole" },
        { "sentence case of an emoji start", utilityText::sentenceCased, kFlagEmoji + "HI", kFlagEmoji + "hi" },
        { "sentence case of nothing", utilityText::sentenceCased, "", "" },
        { "title case with full mapping", utilityText::titleCased, "\u00dfTRASSE", "SStrasse" },
        { "title case of an emoji piece", utilityText::titleCased, kThumbEmoji + "OK go", kThumbEmoji + "ok Go" },
        { "wrap counts an emoji family as one", [](const QString& t) { return utilityText::wrapped(t, 5); },
          kFamilyEmoji + kFamilyEmoji + " " + kFamilyEmoji + kFamilyEmoji, kFamilyEmoji + kFamilyEmoji + " " + kFamilyEmoji + kFamilyEmoji },
        { "wrap of CR LF paragraphs", [](const QString& t) { return utilityText::wrapped(t, 72); }, "a\r\n\r\nb", "a\n\nb" },
        { "wrap of nothing", [](const QString& t) { return utilityText::wrapped(t, 72); }, "", "" },
        { "quote over CR LF", utilityText::markdownQuote, "a\r\n\r\nb", "> a\n>\n> b" },
        { "quote of nothing", utilityText::markdownQuote, "", ">" },
        { "join over CR LF and tabs", utilityText::joinedLines, "\tone\r\n two\t", "one two" },
        { "sort compares canonical forms, stably", utilityText::sortedLines, "\u00e9\r\ne\u0301\r\nf", "f\n\u00e9\ne\u0301" },
        { "unique drops a canonical twin", utilityText::uniqueLines, "\u00c5\r\nA\u030a\r\nB", "\u00c5\nB" },
        { "sort of nothing", utilityText::sortedLines, "", "" },
        { "slug folds combining marks", utilityText::slug, "Cafe\u0301 Cre\u0300me", "cafe-creme" },
        { "slug keeps other scripts", utilityText::slug, "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", "\u043f\u0440\u0438\u0432\u0435\u0442-\u043c\u0438\u0440" },
        { "slug drops emoji", utilityText::slug, kFamilyEmoji + " go", "go" },
        { "slug of nothing", utilityText::slug, "", "untitled" },
        { "slug cut at 80 characters", utilityText::slug, QString(90, 'a'), QString(80, 'a') },
        { "trim of nothing", utilityText::trimmed, "", "" },
        { "trim keeps inner CR LF", utilityText::trimmed, "\r\n a\r\nb \r\n", "a\r\nb" },
        { "trim removes no-break and ideographic spaces", utilityText::trimmed, "\u00a0\u3000x\u00a0", "x" },
        { "base64 of an emoji", utilityText::base64Encoded, kThumbEmoji, "8J+RjfCfj70=" },
        { "base64 of nothing", utilityText::base64Encoded, "", "" },
        { "sha256 of nothing", utilityText::sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "word summary counts graphemes", utilityText::wordSummary, " " + kFamilyEmoji + " e\u0301 ", "2 words · 3 chars" },
        { "line count with CR LF", utilityText::lineCountText, "a\r\nb", "2 lines" },
        { "line count of one line", utilityText::lineCountText, "a", "1 line" },
        { "line count of nothing", utilityText::lineCountText, "", "Clipboard empty" },
    };
    for (const TextRuleRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rule(row.input), row.expected);
    }
}

TEST(UtilityTextRulesTest, caseToggleUsesFullMappings)
{
    struct Row {
        const char* name;
        QString input;
        QString expected;
        bool lowered;
    };
    const std::vector<Row> rows {
        { "sharp s becomes two letters", "stra\u00dfe", "STRASSE", false },
        { "decomposed upper case is already upper", "E\u0301COLE", "e\u0301cole", true },
        { "digits only count as upper", "123", "123", true },
        { "emoji only count as upper", kFamilyEmoji, kFamilyEmoji, true },
        { "nothing", "", "", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [text, lowered] = utilityText::toggledCase(row.input);
        EXPECT_EQ(text, row.expected);
        EXPECT_EQ(lowered, row.lowered);
    }
}

TEST(UtilityTextRulesTest, percentCodingReportsFailure)
{
    const std::vector<OptionalTextRuleRow> rows {
        { "encode keeps the query set", utilityText::percentEncoded, "a-b._~!$&'()*+,;=:@/?", "a-b._~!$&'()*+,;=:@/?" },
        { "encode of CR LF and a combining mark", utilityText::percentEncoded, "e\u0301\r\n", "e%CC%81%0D%0A" },
        { "encode of an emoji", utilityText::percentEncoded, kThumbEmoji, "%F0%9F%91%8D%F0%9F%8F%BD" },
        { "encode of a lone surrogate fails", utilityText::percentEncoded, "a" + kLoneSurrogate, std::nullopt },
        { "encode of nothing", utilityText::percentEncoded, "", "" },
        { "decode of lower-case digits", utilityText::percentDecoded, "%c3%a9", "\u00e9" },
        { "decode keeps a plus", utilityText::percentDecoded, "a+b", "a+b" },
        { "decode of an emoji", utilityText::percentDecoded, "%F0%9F%91%8D%F0%9F%8F%BD", kThumbEmoji },
        { "decode of a trailing %", utilityText::percentDecoded, "100%", std::nullopt },
        { "decode of a % with one digit", utilityText::percentDecoded, "%4", std::nullopt },
        { "decode of a % with a non-digit", utilityText::percentDecoded, "%G1", std::nullopt },
        { "decode of invalid UTF-8", utilityText::percentDecoded, "%C3%28", std::nullopt },
        { "decode of a truncated sequence", utilityText::percentDecoded, "%F0%9F%91", std::nullopt },
        { "decode of an encoded surrogate", utilityText::percentDecoded, "%ED%A0%80", std::nullopt },
        { "decode of nothing", utilityText::percentDecoded, "", "" },
    };
    for (const OptionalTextRuleRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rule(row.input), row.expected);
    }
}

TEST(UtilityTextRulesTest, jsonIsWrittenSortedAndIndented)
{
    const std::vector<TextRuleRow> rows {
        { "nested and sorted", utilityText::prettifyJSON, R"({"b":[1,{"d":null,"c":true}],"a":"x/y"})",
          "{\n  \"a\" : \"x\\/y\",\n  \"b\" : [\n    1,\n    {\n      \"c\" : true,\n      \"d\" : null\n    }\n  ]\n}" },
        { "empty containers", utilityText::prettifyJSON, R"([{},[]])", "[\n  {},\n  []\n]" },
        { "escapes control characters", utilityText::prettifyJSON, "[\"a\\u0001\\n\"]", "[\n  \"a\\u0001\\n\"\n]" },
        { "keeps other scripts", utilityText::prettifyJSON, "{\"\u00e9\":1.5}", "{\n  \"\u00e9\" : 1.5\n}" },
        { "bare number refused", utilityText::prettifyJSON, "42", "Not JSON" },
        { "bare string refused", utilityText::prettifyJSON, "\"x\"", "Not JSON" },
        { "trailing garbage refused", utilityText::prettifyJSON, "{} x", "Not JSON" },
        { "nothing refused", utilityText::prettifyJSON, "", "Not JSON" },
    };
    for (const TextRuleRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rule(row.input), row.expected);
    }
}

TEST(UtilityTextRulesTest, privateClipboardTypesAreRecognised)
{
    struct Row {
        const char* name;
        QString type;
        bool isPrivate;
    };
    const std::vector<Row> rows {
        { "KDE password manager hint", "x-kde-passwordManagerHint", true },
        { "concealed in capitals", "org.nspasteboard.ConcealedType", true },
        { "transient", "org.nspasteboard.TransientType", true },
        { "auto-generated", "org.nspasteboard.AutoGeneratedType", true },
        { "sensitive", "application/x-sensitive", true },
        { "1Password", "com.agilebits.onepassword", true },
        { "plain text", "text/plain", false },
        { "rich text", "text/html", false },
        { "nothing", "", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utilityText::isPrivateClipboardType(row.type), row.isPrivate);
    }
}
