#pragma once

// One line naming where the shown lyrics came from, with " · Untimed" when
// they carry no timing; hidden (taking no space) while there is no source.
// Squeezed narrower than its text, the line ends in "…" rather than being
// cut.

#include <QColor>
#include <QLabel>
#include <QPointer>

namespace pierlane {

class LyricsService;

class LyricsSourceLabel : public QLabel {
    Q_OBJECT

public:
    // `color` is the style's quiet text colour (WidgetStyle::secondary).
    LyricsSourceLabel(LyricsService* lyrics, const QColor& color, QWidget* parent = nullptr);

    // The caption and accessibility label for the service's current values;
    // empty without a source.
    static QString caption(const LyricsService& lyrics);
    static QString accessibilityLabel(const LyricsService& lyrics);

    // The text as drawn at the label's present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<LyricsService> m_lyrics;
};

} // namespace pierlane
