#pragma once

// Where the script is read in the notch. In voice mode it hands the whole
// text and the reading position to the scrolling text viewport; in timed
// mode it draws the wrapped lines itself as a column that the timeline moves
// upward, and tells the model how far the timeline may scroll.

#include "tools/script/ScriptVisualLine.h"

#include <QWidget>

#include <utility>
#include <vector>

namespace pierlane {

class ScriptTextViewport;
class SystemAppearance;
class TeleprompterModel;

class ScriptReadingSurface : public QWidget {
    Q_OBJECT

public:
    ScriptReadingSurface(TeleprompterModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);

    // The reading position in UTF-16 code units: the end of the last word
    // read, the whole text once every word is read.
    static qsizetype readingPosition(const TeleprompterModel& model);
    // The lines of `lineCount` that exist for a timed offset: blocks of 12,
    // starting one block before the block of the top line, at most 36.
    static std::pair<int, int> renderedWindow(double offset, double lineHeight, int lineCount);

    const std::vector<ScriptVisualLine>& lines() const { return m_lines; }
    // In timed mode, one item per rendered line (the window above), for
    // screen readers: the line's text as its name, where the line is drawn.
    // The surface draws the text; the items draw nothing.
    const std::vector<QWidget*>& lineItems() const { return m_lineItems; }
    ScriptTextViewport* viewport() const { return m_viewport; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void reflow();
    double lineHeight() const;
    // Keeps one item per rendered timed line, placed where it is drawn.
    void placeLineItems();

    TeleprompterModel& m_model;
    SystemAppearance& m_appearance;
    ScriptTextViewport* m_viewport = nullptr;
    std::vector<ScriptVisualLine> m_lines;
    bool m_wasTimed = false;
    std::vector<QWidget*> m_lineItems;
};

} // namespace pierlane
