#pragma once

// One line of text in the notch's music tab: cut with an ellipsis when it
// does not fit, aligned as asked, and, when told to, cross-fading from the
// old text to a new one. Takes no clicks.

#include "foundation/Animation.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace pierlane {

class NotchMusicText : public QWidget {
    Q_OBJECT
public:
    static constexpr double fadeDuration = 0.15;

    NotchMusicText(int pixelSize, QFont::Weight weight, const QColor& ink, Qt::Alignment alignment,
                   QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // A new text replaces the old one at once, or cross-fades when
    // `animated` is true.
    void setText(const QString& text, bool animated = false);
    QColor ink() const { return m_ink; }
    QFont textFont() const { return m_font; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_ink;
    Qt::Alignment m_alignment;
    QString m_text;
    QString m_previous;
    Animator m_fade{1};
};

} // namespace pierlane
