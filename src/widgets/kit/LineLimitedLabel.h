#pragma once

// A plain-text label limited to a number of lines: the text wraps at word
// boundaries and at its own line breaks, and the last line allowed ends in
// "…" when text is left over. `text()` stays the whole text, which is what
// screen readers read. A label that elides in the middle instead keeps the
// start and the end of a text too long for its lines, with "…" between them:
// a file name keeps its extension.

#include <QLabel>
#include <QStringList>

namespace pierlane {

class LineLimitedLabel : public QLabel {
public:
    explicit LineLimitedLabel(int maximumLines, QWidget* parent = nullptr);
    // `mode` is Qt::ElideRight or Qt::ElideMiddle.
    LineLimitedLabel(int maximumLines, Qt::TextElideMode mode, QWidget* parent = nullptr);

    int maximumLines() const { return m_maximumLines; }

    // The lines `text` is shown as at `width` pixels in `font`: at most
    // `maximumLines`, none for an empty text.
    static QStringList fitted(const QString& text, const QFont& font, int width, int maximumLines,
                              Qt::TextElideMode mode = Qt::ElideRight);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumLines;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};

} // namespace pierlane
