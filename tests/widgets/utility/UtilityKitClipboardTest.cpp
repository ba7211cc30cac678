#include "widgets/utility/UtilityKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QString kConcealedType = QStringLiteral("x-kde-passwordManagerHint");

void putOnClipboard(const QString& text, bool concealed = false, const QString& html = QString())
{
    auto* data = new QMimeData;
    data->setText(text);
    if (!html.isEmpty())
        data->setHtml(html);
    if (concealed)
        data->setData(kConcealedType, QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
}

void putImageOnClipboard()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

bool clipboardConcealed()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(kConcealedType) == QByteArrayLiteral("secret");
}

using Operation = void (UtilityKit::*)();
using Status = QString (UtilityKit::*)() const;

struct OperationCase {
    const char* name;
    Operation operation;
    Status status;
    QString input;
    QString written;
    QString shown;
};

const std::vector<OperationCase>& operationCases()
{
    static const std::vector<OperationCase> cases {
        { "encode", &UtilityKit::encodeClipboard, &UtilityKit::base64Status, "hello", "aGVsbG8=", "Encoded 8 chars" },
        { "hash", &UtilityKit::hashClipboard, &UtilityKit::hashStatus, "abc",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "ba7816bf8f01…" },
        { "url encode", &UtilityKit::urlEncodeClipboard, &UtilityKit::encodeStatus, "a b&c/d", "a%20b&c/d", "Encoded" },
        { "url decode", &UtilityKit::urlDecodeClipboard, &UtilityKit::decodeStatus, "caf%C3%A9%20x", "café x", "Decoded" },
        { "upper case", &UtilityKit::toggleClipboardCase, &UtilityKit::caseStatus, "Hello", "HELLO", "Uppercased" },
        { "lower case", &UtilityKit::toggleClipboardCase, &UtilityKit::caseStatus, "HELLO", "hello", "Lowercased" },
        { "trim", &UtilityKit::trimClipboard, &UtilityKit::trimStatus, " \n x \n", "x", "Trimmed" },
        { "trim blanks", &UtilityKit::trimClipboard, &UtilityKit::trimStatus, " \n ", "", "Trimmed" },
        { "trim tidy", &UtilityKit::trimClipboard, &UtilityKit::trimStatus, "x y", "x y", "Already tidy" },
        { "sort", &UtilityKit::sortClipboardLines, &UtilityKit::sortStatus, "b\r\nB\n\na", "B\na\nb", "Sorted" },
        { "unique", &UtilityKit::uniqueClipboardLines, &UtilityKit::uniqueStatus, "a\nb\na\nA", "a\nb\nA", "Deduped" },
        { "reverse", &UtilityKit::reverseClipboardLines, &UtilityKit::reverseStatus, "1\n2\n3", "3\n2\n1", "Reversed" },
        { "slug", &UtilityKit::slugClipboard, &UtilityKit::slugStatus, "Ünïcode & Friends!", "unicode-friends", "unicode-friends" },
        { "join", &UtilityKit::joinClipboardLines, &UtilityKit::joinStatus, "  one \n\n\ttwo  ", "one two", "Joined" },
        { "wrap", &UtilityKit::wrapClipboard, &UtilityKit::wrapStatus, "a  b", "a b", "Wrapped" },
        { "quote", &UtilityKit::markdownWrapClipboard, &UtilityKit::markdownStatus, "a\n\nb\n", "> a\n>\n> b\n>", "Quoted" },
        { "title", &UtilityKit::titleCaseClipboard, &UtilityKit::titleStatus, "hELLO  wORLD", "Hello  World", "Titled" },
        { "sentence", &UtilityKit::sentenceCaseClipboard, &UtilityKit::sentenceStatus, "hELLO World", "Hello world", "Sentenced" },
        { "invert", &UtilityKit::invertClipboard, &UtilityKit::invertStatus, "abc", "cba", "Inverted" },
        { "extract one", &UtilityKit::extractClipboardURLs, &UtilityKit::extractStatus, "go to https://a.example now", "https://a.example", "1 link" },
        { "extract two", &UtilityKit::extractClipboardURLs, &UtilityKit::extractStatus, "https://a.example and https://a.example",
          "https://a.example\nhttps://a.example", "2 links" },
        { "pretty JSON", &UtilityKit::prettyJSON, &UtilityKit::jsonStatus, "{\"b\":1,\"a\":2}", "{\n  \"a\" : 2,\n  \"b\" : 1\n}",
          "{\n  \"a\" : 2,\n  \"b\" : 1\n}" },
    };
    return cases;
}

} // namespace

TEST(UtilityKitClipboardTest, transformsWriteBackAndReport)
{
    for (const OperationCase& c : operationCases()) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        putOnClipboard(c.input, false, QStringLiteral("<b>rich</b>"));
        (kit.*c.operation)();
        EXPECT_EQ(clipboardText(), c.written);
        EXPECT_EQ((kit.*c.status)(), c.shown);
        EXPECT_EQ(kit.latestClip(), c.written);
        // The result is the clipboard's only content: the rich text is gone.
        EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
        EXPECT_FALSE(clipboardConcealed());
    }
}

TEST(UtilityKitClipboardTest, clipboardWithoutTextChangesNothing)
{
    for (const OperationCase& c : operationCases()) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        putImageOnClipboard();
        (kit.*c.operation)();
        const QString expected = c.status == &UtilityKit::extractStatus ? QStringLiteral("No URLs")
            : c.status == &UtilityKit::jsonStatus                       ? QStringLiteral("Not JSON")
                                                                        : QStringLiteral("Clipboard empty");
        EXPECT_EQ((kit.*c.status)(), expected);
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
        EXPECT_EQ(kit.latestClip(), QStringLiteral("Clipboard is empty"));
    }
}

TEST(UtilityKitClipboardTest, failedReadingsLeaveTheClipboardAlone)
{
    struct Case {
        const char* name;
        Operation operation;
        Status status;
        QString input;
        QString shown;
    };
    const std::vector<Case> cases {
        { "no links", &UtilityKit::extractClipboardURLs, &UtilityKit::extractStatus, "plain words", "No URLs" },
        { "not JSON", &UtilityKit::prettyJSON, &UtilityKit::jsonStatus, "42", "Not JSON" },
        { "word count", &UtilityKit::countClipboardWords, &UtilityKit::wordStatus, "one two", "2 words · 7 chars" },
        { "line count", &UtilityKit::countClipboardLines, &UtilityKit::lineStatus, "\n", "2 lines" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        putOnClipboard(c.input, false, QStringLiteral("<i>kept</i>"));
        (kit.*c.operation)();
        EXPECT_EQ((kit.*c.status)(), c.shown);
        EXPECT_EQ(clipboardText(), c.input);
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
        EXPECT_EQ(kit.latestClip(), QStringLiteral("Clipboard is empty"));
    }
}

TEST(UtilityKitClipboardTest, captionIsCutAtEightyCharacters)
{
    UtilityKit kit;
    const QString flags = QString("\U0001F1E9\U0001F1EA").repeated(100);
    putOnClipboard(flags);
    kit.invertClipboard();
    EXPECT_EQ(clipboardText(), flags);
    EXPECT_EQ(kit.latestClip(), QString("\U0001F1E9\U0001F1EA").repeated(80));
}

TEST(UtilityKitClipboardTest, concealedItemStaysConcealedAndOutOfTheCaption)
{
    for (const OperationCase& c : operationCases()) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        putOnClipboard(QStringLiteral("plain first"));
        kit.trimClipboard();
        ASSERT_EQ(kit.latestClip(), QStringLiteral("plain first"));

        putOnClipboard(c.input, true);
        (kit.*c.operation)();
        EXPECT_EQ(clipboardText(), c.written);
        EXPECT_TRUE(clipboardConcealed());
        EXPECT_EQ(kit.latestClip(), QString());
        // Statuses that would repeat the text itself do not.
        if (c.status == &UtilityKit::slugStatus || c.status == &UtilityKit::jsonStatus) {
            EXPECT_FALSE((kit.*c.status)().contains(c.written));
        }
    }
}

TEST(UtilityKitClipboardTest, passphraseIsCopiedConcealed)
{
    UtilityKit kit;
    putOnClipboard(QStringLiteral("visible"));
    kit.trimClipboard();
    ASSERT_EQ(kit.latestClip(), QStringLiteral("visible"));

    kit.makePassphrase();

    const QStringList parts = kit.lastPass().split('-');
    ASSERT_EQ(parts.size(), 3);
    for (const QString& part : parts)
        EXPECT_TRUE(UtilityKit::passphraseWords().contains(part));
    EXPECT_EQ(clipboardText(), kit.lastPass());
    EXPECT_TRUE(clipboardConcealed());
    EXPECT_EQ(kit.latestClip(), QString());
}

TEST(UtilityKitClipboardTest, linkCleanerPrefersTheTypedLink)
{
    struct Case {
        const char* name;
        QString typed;
        QString clipboard;
        QString cleanedLink;
        QString clipboardAfter;
    };
    const std::vector<Case> cases {
        { "typed link wins", "https://typed.example/?utm_source=x", "https://clip.example/", "https://typed.example/",
          "https://typed.example/" },
        { "clipboard link", "", "https://clip.example/a?id=1&fbclid=2#top", "https://clip.example/a?id=1", "https://clip.example/a?id=1" },
        { "not a web link", "", "ftp://clip.example/", "", "ftp://clip.example/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityKit kit;
        kit.setLinkInput(c.typed);
        putOnClipboard(c.clipboard);
        kit.cleanCurrentLink();
        EXPECT_EQ(kit.cleanedLink(), c.cleanedLink);
        EXPECT_EQ(clipboardText(), c.clipboardAfter);
        EXPECT_EQ(kit.cleanLinkCount(), 1);
    }
}
