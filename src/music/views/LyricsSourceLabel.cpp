/*
 * Mirrors the lyrics service into a one-line label: a source or state signal leads to a refresh,
 * which rewrites the caption and the accessible name and hides the label when there is no source.
 * The full caption stays in the label as its text; only painting shortens it to the present width,
 * so a widened label shows more again without a refresh.
 */
#include "music/views/LyricsSourceLabel.h"

#include "music/LyricsService.h"
#include "widgets/kit/NativeTypography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace pierlane {

LyricsSourceLabel::LyricsSourceLabel(LyricsService* lyrics, const QColor& color, QWidget* parent)
    : QLabel(parent)
    , m_lyrics(lyrics)
{
    setObjectName(QStringLiteral("lyricsSourceLabel"));
    // A source name holding markup is shown as written instead of being read as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFont(NativeTypography::sized(this->font(), 10, QFont::Medium));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    if (lyrics) {
        connect(lyrics, &LyricsService::sourceChanged, this, &LyricsSourceLabel::refresh);
        // The state matters too, since plain lyrics change the caption even if the source stays
        // the same.
        connect(lyrics, &LyricsService::stateChanged, this, &LyricsSourceLabel::refresh);
    }
    refresh();
}

QString LyricsSourceLabel::caption(const LyricsService& lyrics)
{
    if (!lyrics.source())
        return QString();
    QString text = *lyrics.source();
    if (lyrics.state().kind() == LyricsState::Case::plain)
        text += QStringLiteral(" \u00B7 Untimed");
    return text;
}

QString LyricsSourceLabel::accessibilityLabel(const LyricsService& lyrics)
{
    if (!lyrics.source())
        return QString();
    QString text = QStringLiteral("Lyrics source: ") + *lyrics.source();
    if (lyrics.state().kind() == LyricsState::Case::plain)
        text += QStringLiteral(", without timing");
    return text;
}

QString LyricsSourceLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize LyricsSourceLabel::minimumSizeHint() const
{
    // As narrow as an ellipsis: the owner may squeeze the line.
    const QSize full = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int narrowest = fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right();
    // The smaller width wins, so a caption of 8 pixels next to an 11-pixel ellipsis still asks for
    // 8; the height is kept whole.
    return QSize(std::min(full.width(), narrowest), full.height());
}

// Replaces QLabel's own painting, which would clip a long caption at the edge.
void LyricsSourceLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void LyricsSourceLabel::refresh()
{
    const bool shown = m_lyrics && m_lyrics->source();
    setText(shown ? caption(*m_lyrics) : QString());
    setAccessibleName(shown ? accessibilityLabel(*m_lyrics) : QString());
    // Absent without a source; a label without a parent is never made a window.
    if (!shown)
        hide();
    else if (parentWidget())
        setHidden(false);
}

} // namespace pierlane
