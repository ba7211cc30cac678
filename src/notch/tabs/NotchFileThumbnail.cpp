/*
 * Draws a file symbol from the URL alone. paint fits a page into the given area with pageRect,
 * strokes its outline and folded corner, and fills it with either the text from badge or, where
 * that is empty, three lines. All measures are fractions of the page, so the symbol scales as a
 * whole.
 */
#include "notch/tabs/NotchFileThumbnail.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double largestPage = 30;
constexpr double pageAspect = 0.75;

} // namespace

NotchFileThumbnail::NotchFileThumbnail(QUrl url)
    : m_url(std::move(url))
{
}

QString NotchFileThumbnail::fileName() const
{
    return QFileInfo(m_url.path()).fileName();
}

// Only the part after the last dot counts: "archive.tar.gz" gives "GZ". "scan.jpeg" just fits with
// "JPEG", while "notes." and "letter.pages" give nothing.
QString NotchFileThumbnail::badge() const
{
    const QString name = fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // ".profile" is a name, not an extension.
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    const QString extension = name.mid(dot + 1);
    if (extension.size() > badgeCharacters)
        return {};
    return extension.toUpper();
}

// The tightest of three limits sets the height. An area of 24 by 40 allows 40, 32 and 30, so the
// page is 30 high and 22.5 wide; one of 15 by 40 is bound by its width and gives 20 by 15.
QRectF NotchFileThumbnail::pageRect(const QRectF& area)
{
    const double height = std::min({area.height(), area.width() / pageAspect, largestPage});
    const double width = height * pageAspect;
    return {area.center().x() - width / 2, area.center().y() - height / 2, width, height};
}

void NotchFileThumbnail::paint(QPainter& painter, const QRectF& area, const QColor& ink) const
{
    const QRectF page = pageRect(area);
    if (page.isEmpty())
        return;
    // Pen, brush, font and render hint change below; the restore at the end gives the caller's
    // painter back as it was. The early return above comes before the save, so the two stay
    // paired.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double fold = page.width() * 0.32;
    // At full height this is 1.5; the lower bound keeps the outline of a small page from going
    // thinner than 1.
    const double stroke = std::max(1.0, page.height() / 20);
    // The page with its top-right corner folded in.
    QPainterPath outline(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    QPainterPath corner(QPointF(page.right() - fold, page.top()));
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    QPen pen(ink, stroke);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.drawPath(corner);

    const QString text = badge();
    if (text.isEmpty()) {
        // Lines of text stand for a file without a named kind.
        const double left = page.left() + page.width() * 0.22;
        const double right = page.right() - page.width() * 0.22;
        for (double y : {0.5, 0.64, 0.78})
            painter.drawLine(QPointF(left, page.top() + page.height() * y),
                             QPointF(right, page.top() + page.height() * y));
    } else {
        QFont font = painter.font();
        // A 30 point page gives 6 pixels. Below that the size stops at 5, since a page of a few
        // points would otherwise round down to 0, which is no valid font size.
        font.setPixelSize(std::max(5, int(page.height() * 0.22)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QRectF label(page.left(), page.top() + page.height() * 0.45, page.width(), page.height() * 0.4);
        painter.drawText(label, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace pierlane
