#pragma once

// The editor's trim strip: a time ruler over the thumbnail frames of the
// edited timeline, the parts outside the export trim shaded, an outline
// around the kept range, a handle on each trim edge and the playhead.
// Pressing or dragging on the frames seeks there without playing; dragging
// a handle moves that trim edge, following the pointer from where the drag
// began; arrow keys step the playhead (frames focused) or a focused edge by
// one frame. Everything shown is read from the model on each change and
// every action is a model operation: the strip itself only remembers where
// a handle drag began and which handle the pointer is over.

#include <QWidget>

#include <optional>

class QAccessibleInterface;

namespace pierlane {

class SystemAppearance;
class VideoEditModel;

class VideoEditFilmstrip : public QWidget {
    Q_OBJECT

public:
    // Room left and right of the strip, and what the ruler and the space
    // under it take above the frames.
    static constexpr int sideMargin = 12;
    static constexpr int rulerHeight = 24;

    VideoEditFilmstrip(VideoEditModel& model, SystemAppearance& appearance, double stripHeight,
                       QWidget* parent = nullptr);
    ~VideoEditFilmstrip() override;

    double stripHeight() const { return m_stripHeight; }

    // The strip's geometry at the current width: its width (at least 1),
    // the x of a time inside it (0 at the strip's left edge), and the
    // strip's rectangle in this widget.
    double stripWidth() const;
    double position(double time) const;
    QRectF stripRect() const;
    // Where the thumbnail at `index` of `count` is drawn: the strip's width
    // shared out with a point between neighbours, each at least 1 point.
    QRectF frameRect(qsizetype index, qsizetype count) const;

    // The handles, as the keyboard and screen readers reach them.
    QWidget* startHandle() const;
    QWidget* endHandle() const;
    // The handle under the pointer: true start, false end, none neither.
    std::optional<bool> hoveredHandle() const { return m_hoveredHandle; }
    // How strongly the hover highlight of the handle shows, 0 to 1 (it
    // eases in and out unless Reduce Motion is on).
    double hoverLevel(bool isStart) const;

    // What screen readers hear as the strip's value: the playhead.
    QString accessibleValue() const;
    // The accessible increment (+1) and decrement (-1): one frame.
    void stepByAccessibility(int direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Handle;
    class Playhead;

    static QAccessibleInterface* accessibleFor(const QString& className, QObject* object);
    void refresh();
    void place();
    void seekAt(double x);
    void setHovered(std::optional<bool> handle);
    // The timeline length the strip scales to: at least 0.1 s.
    double scaleDuration() const;

    VideoEditModel& m_model;
    SystemAppearance& m_appearance;
    double m_stripHeight;
    Handle* m_start = nullptr;
    Handle* m_end = nullptr;
    Playhead* m_playhead = nullptr;
    std::optional<double> m_startOrigin;
    std::optional<double> m_endOrigin;
    std::optional<bool> m_hoveredHandle;
    bool m_scrubbing = false;
};

} // namespace pierlane
