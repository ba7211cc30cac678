// Page metadata: whatever a web server sends, reading it never crashes, the
// title comes out on one line with single spaces and at most 200 characters,
// and an image URL is always a previewable public https link.

#include "FuzzSupport.h"

#include "clipboard/ClipboardManagerMetadata.h"
#include "clipboard/ClipboardManagerURLPolicy.h"

#include <QTextBoundaryFinder>

using namespace pierlane;

namespace {

qsizetype characters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QUrl pageURL(QStringLiteral("https://preview.example.com/articles/page.html"));
    const QByteArray page = fuzz::inputBytes(data, size);
    const ClipboardManagerMetadata metadata = ClipboardManagerMetadata::parse(page, pageURL);
    if (page.size() > ClipboardManagerMetadata::pageLimit)
        PIERLANE_FUZZ_CHECK(metadata == ClipboardManagerMetadata());
    if (metadata.title) {
        const QString& title = *metadata.title;
        PIERLANE_FUZZ_CHECK(characters(title) <= ClipboardManagerMetadata::titleLimit);
        PIERLANE_FUZZ_CHECK(!title.contains(u'\n') && !title.contains(u'\r') && !title.contains(u'\t'));
        PIERLANE_FUZZ_CHECK(!title.contains(QLatin1StringView("  ")));
        PIERLANE_FUZZ_CHECK(!title.startsWith(u' '));
    }
    if (metadata.imageURL) {
        const std::optional<QUrl> again = ClipboardManagerURLPolicy::publicHTTPS(metadata.imageURL->toString(QUrl::FullyEncoded));
        PIERLANE_FUZZ_CHECK(again.has_value());
        PIERLANE_FUZZ_CHECK(metadata.imageURL->scheme() == QLatin1StringView("https"));
    }
    // Decoding references never grows a text past its cut.
    const QString text = QString::fromUtf8(page.left(32768));
    PIERLANE_FUZZ_CHECK(ClipboardManagerMetadata::decodeEntities(text).size() <= text.size());
    return 0;
}
