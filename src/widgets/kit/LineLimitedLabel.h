#pragma once

// A plain-text label limited to a number of lines: the text wraps at word
// boundaries and at its own line breaks, and the last line allowed ends in
// "…" when text is left over. `text()` stays the whole text, which is what
// screen readers read.

#include <QLabel>
#include <QStringList>

namespace pierlane {

class LineLimitedLabel : public QLabel {
public:
    explicit LineLimitedLabel(int maximumLines, QWidget* parent = nullptr);

    int maximumLines() const { return m_maximumLines; }

    // The lines `text` is shown as at `width` pixels in `font`: at most
    // `maximumLines`, none for an empty text.
    static QStringList fitted(const QString& text, const QFont& font, int width, int maximumLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumLines;
};

} // namespace pierlane
