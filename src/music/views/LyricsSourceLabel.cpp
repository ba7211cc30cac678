#include "music/views/LyricsSourceLabel.h"

#include "music/LyricsService.h"

namespace pierlane {

LyricsSourceLabel::LyricsSourceLabel(LyricsService* lyrics, const QColor& color, QWidget* parent)
    : QLabel(parent)
    , m_lyrics(lyrics)
{
    setObjectName(QStringLiteral("lyricsSourceLabel"));
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QFont font = this->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    if (lyrics) {
        connect(lyrics, &LyricsService::sourceChanged, this, &LyricsSourceLabel::refresh);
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
