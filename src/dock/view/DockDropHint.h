#pragma once

// The hint that fills the dock strip while files are dragged over it: a
// download symbol beside "Drop files for actions" and what can be done with
// them, on the dark surface, clipped to the strip's rounded shape. It takes
// no clicks and fades in and out.

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace pierlane {

class Animator;

class DockDropHint : public QWidget {
    Q_OBJECT
public:
    static inline const QString symbolName = QStringLiteral("square.and.arrow.down");
    static inline const QString title = QStringLiteral("Drop files for actions");
    static inline const QString subtitle = QStringLiteral("Extract text · Organize PDFs · Convert a copy");
    static constexpr double fadeDuration = 0.18;
    static constexpr double surfaceOpacity = 0.97;

    explicit DockDropHint(QWidget* parent = nullptr);

    // Shows (true) or hides the hint, fading over 0.18 s unless Reduce Motion
    // is on.
    void setTargeted(bool targeted, bool reduceMotion);
    bool targeted() const { return m_targeted; }
    // The hint's opacity now.
    double opacity() const;
    void setCornerRadius(double radius);

    // Where the symbol and the two lines land in a hint of the given size,
    // with the fonts they are drawn in (sizes in device-independent pixels).
    // Each line is one line: in a strip too narrow for it, it ends in "…".
    struct Placement {
        QRectF symbol;
        QFont titleFont;
        QRectF title;
        QString titleText; // as drawn
        QFont captionFont;
        QRectF caption;
        QString captionText; // as drawn
    };
    static Placement place(const QSizeF& size, const QFont& base);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Animator* m_opacity = nullptr;
    bool m_targeted = false;
    double m_radius = 0;
};

} // namespace pierlane
