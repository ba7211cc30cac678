#pragma once

// The colour sampler: a full-screen window over a still of the screen. A
// click picks the pixel under the pointer (in sRGB) and Escape cancels; either
// way the handler hears once, and the window closes.

#include "widgets/utility/UtilityKit.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace pierlane {

class ScreenCapture;

class ColorSamplerOverlay : public QWidget {
    Q_OBJECT
public:
    // `still` is the screen in device pixels; the window spreads it over its
    // own size.
    ColorSamplerOverlay(QImage still, UtilityKit::ColorHandler handler, QWidget* parent = nullptr);
    ~ColorSamplerOverlay() override;

    // The sampler the kit shows: a still of the screen from `screen`, then
    // this window over it (deleted when it closes). A screen that cannot be
    // grabbed gives nothing to pick from: the handler hears a cancel.
    static std::function<void(UtilityKit::ColorHandler)> sampler(std::shared_ptr<ScreenCapture> screen);

    // Covers the whole screen and takes the keyboard.
    void open();

    // The sRGB colour of the still's pixel under `position` (in the window's
    // coordinates); nothing outside the window.
    std::optional<QColor> colorAt(const QPointF& position) const;
    const QImage& still() const { return m_still; }
    // Whether the handler has heard (a pick or a cancel).
    bool isFinished() const { return m_finished; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tells the handler once; `closeWindow` false when the window is closing
    // or going away already.
    void finish(std::optional<QColor> color, bool closeWindow);

    QImage m_still;
    UtilityKit::ColorHandler m_handler;
    bool m_finished = false;
    QPointF m_pointer{-1, -1};
};

} // namespace pierlane
