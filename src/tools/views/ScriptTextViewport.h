#pragma once

// The surface the script is read on while the reader's voice moves the
// position: the whole script wrapped for the view's width, the line being
// read kept as the second row (one line of context above it), the read part
// of each line painted in the highlight colour over a dimmed copy. Moving
// forward within the same text slides the rows up over 0.18 s (ease-out)
// and grows the fill linearly over 0.18 s; moving back, a new text or size,
// or a jump of more than the visible rows snaps. Only the rows of a band
// around the visible ones are drawn, so a long script costs no more per
// update than a short one. It knows nothing of the model or the notch.

#include "tools/script/ScriptVisualLine.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace pierlane {

class ScriptTextViewport : public QWidget {
    Q_OBJECT

public:
    static constexpr int slideMilliseconds = 180;

    explicit ScriptTextViewport(QWidget* parent = nullptr);
    ~ScriptTextViewport() override;

    // The only input path.
    void update(const QString& text, qsizetype character, double fontSize, int visibleLines, bool green,
                bool animate);
    // Cuts running slides and fills short: the picture jumps to where they
    // were heading.
    void stop();

    // The scroll offset that keeps the line holding `position` second from
    // the top, for `lines` of `rowHeight` in a view `height` high showing
    // at most `visibleLines`.
    static double scrollOffset(const std::vector<ScriptVisualLine>& lines, double position, double rowHeight,
                               double height, int visibleLines);
    // The lines drawn for an offset: one above the top row to two below the
    // last requested one. [first, end).
    static std::pair<int, int> rowBand(double offset, double rowHeight, int visibleLines, int lineCount);
    // The fraction of `line` read at `position`.
    static double fill(const ScriptVisualLine& line, double position);

    const std::vector<ScriptVisualLine>& lines() const { return m_lines; }
    // The final (not the animated) scroll offset.
    double offset() const { return m_offset; }
    // The offset and reading position as drawn now.
    double displayedOffset() const { return m_displayedOffset; }
    double displayedCharacter() const { return m_displayedCharacter; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool rebuildIfNeeded();
    void render(bool animate);
    double rowHeight() const { return m_fontSize + 8; }
    QColor highlight() const;

    QString m_text;
    double m_fontSize = 22;
    int m_visibleLines = 3;
    bool m_green = true;
    std::vector<ScriptVisualLine> m_lines;
    double m_measuredWidth = 0;
    double m_measuredHeight = 0;
    qsizetype m_character = 0;
    double m_offset = 0;
    double m_displayedOffset = 0;
    double m_displayedCharacter = 0;
    QVariantAnimation* m_slide = nullptr;
    QVariantAnimation* m_fill = nullptr;
};

} // namespace pierlane
