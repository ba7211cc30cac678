#pragma once

// The guides' tiny robot badge, drawn with text: a calm face and lowered arms
// while the permission it accompanies is not connected, a happy face and
// raised arms once it is. Rose monospaced text on a faint velvet plate,
// 46 × 34 points. Decoration only: hidden from accessibility.

#include <QWidget>

namespace pierlane {

class DockGuideCompanion : public QWidget {
    Q_OBJECT
public:
    static constexpr int faceWidth = 46;
    static constexpr int faceHeight = 34;
    static constexpr double cornerRadius = 10;
    static constexpr double plateOpacity = 0.25;
    static constexpr int fontSize = 9; // semibold, monospaced
    static constexpr int lineSpacing = 1;

    explicit DockGuideCompanion(bool connected = false, QWidget* parent = nullptr);

    bool connected() const { return m_connected; }
    void setConnected(bool connected);

    // The two seven-character lines of the face, joined by a line feed.
    static QString text(bool connected);

    QSize sizeHint() const override { return QSize(faceWidth, faceHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_connected = false;
};

} // namespace pierlane
