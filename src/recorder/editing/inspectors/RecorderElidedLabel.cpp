/*
 * Keeps the whole text apart from the shown one and cuts it anew for the current width after a
 * text change or a resize.
 */
#include "recorder/editing/inspectors/RecorderElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace pierlane {

RecorderElidedLabel::RecorderElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // The width comes from the layout and not from the text, so the shorter text set by elide()
    // cannot change the room it was cut for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void RecorderElidedLabel::setFullText(const QString& text)
{
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    elide();
}

QSize RecorderElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height()};
}

void RecorderElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void RecorderElidedLabel::elide()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), 1)));
}

} // namespace pierlane
