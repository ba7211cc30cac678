#pragma once

// The title and preview image of a fetched web page, read from the page's
// head without trusting it: the page is refused above 262,144 bytes, only the
// first 100 meta tags count, the title is cleaned and cut to 200 characters,
// and the image URL must be a previewable public https link. Every scan over
// the page runs in time linear in its size, so a hostile page cannot stall
// the preview queue.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

struct ClipboardManagerMetadata {
    // Largest page read, in bytes.
    static constexpr qsizetype pageLimit = 262144;
    // Meta tags read, from the top of the head.
    static constexpr int metaTagLimit = 100;
    // Longest meta tag (characters between "<meta" and its ">").
    static constexpr qsizetype metaTagLength = 8192;
    // Longest title element text, in characters.
    static constexpr qsizetype titleElementLength = 4096;
    // Characters of a text whose character references are decoded.
    static constexpr qsizetype entityTextLimit = 8192;
    // Characters of the title that are kept.
    static constexpr qsizetype titleLimit = 200;

    // The page's title, cleaned; may be empty.
    std::optional<QString> title;
    // The page's preview image: absolute and a previewable public https link.
    std::optional<QUrl> imageURL;

    bool operator==(const ClipboardManagerMetadata&) const = default;

    // Never fails: an unusable page gives both fields absent.
    static ClipboardManagerMetadata parse(const QByteArray& data, const QUrl& pageURL);

    // Decodes the HTML character references &quot; &apos; &lt; &gt; &nbsp;,
    // numeric references to printable characters and finally &amp;, in the
    // first 8,192 characters of `text` (the rest is dropped).
    static QString decodeEntities(const QString& text);
};

} // namespace pierlane
