#pragma once

// The picture of one file in the notch's tabs (a clipboard card of copied
// files, a shelf entry): the document symbol, a page with a folded corner,
// with the file's extension written on it. No preview of the file's content
// is read, so drawing costs nothing and never touches the disk: the symbol
// comes from the URL alone. Any thread; drawing on the painter's.

#include <QColor>
#include <QString>
#include <QUrl>

class QPainter;
class QRectF;

namespace pierlane {

class NotchFileThumbnail {
public:
    // The longest extension written on the page; a longer one is left off.
    static constexpr int badgeCharacters = 4;

    explicit NotchFileThumbnail(QUrl url);

    const QUrl& url() const { return m_url; }
    // The last component of the file's path; empty for a URL without one.
    QString fileName() const;
    // The extension in capitals ("PDF"), or empty when the name has none, it
    // is longer than badgeCharacters, or the name only starts with a dot.
    QString badge() const;

    // The page of the symbol inside `area`: as tall as the area allows, at
    // most 30 points, three quarters as wide as tall, centred.
    static QRectF pageRect(const QRectF& area);
    // Draws the symbol centred in `area`, its outline and text in `ink`.
    void paint(QPainter& painter, const QRectF& area, const QColor& ink) const;

private:
    QUrl m_url;
};

} // namespace pierlane
