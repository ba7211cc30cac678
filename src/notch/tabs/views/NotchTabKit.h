#pragma once

// The small pieces the notch's tab views are built from: a line of text in
// the notch's type (the drawing kit's), a control in the notch's press
// style (optionally on a filled capsule or rounded rectangle), and the
// coalesced rebuild of a tab whose layout follows its services.

#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/NotchText.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace pierlane {

class SystemAppearance;

// The fixed instant previews and still renders are drawn at: 26 September
// 2026, 10:00 UTC.
QDateTime notchSampleDate();

// A control in the notch's press style, the one button every tab and the
// shelf draw their controls with. The label's ink is `ink`; a fill (capsule
// or rounded rectangle of `radius`) is drawn under it when given.
class NotchPressButton : public CompanionButton {
    Q_OBJECT
public:
    NotchPressButton(SystemAppearance& appearance, const QString& text, const QString& symbol = {},
                     QWidget* parent = nullptr);
    // Without the system's appearance (`appearance` null, as in a view built
    // without a store): every accessibility setting off.
    static NotchPressButton* make(SystemAppearance* appearance, const QString& text, const QString& symbol = {},
                                  QWidget* parent = nullptr);
    void setInk(const QColor& ink);
    // `radius` absent: a capsule.
    void setFill(const QColor& fill, std::optional<double> radius = std::nullopt);
    void setFontSize(double size, QFont::Weight weight = QFont::Medium);

protected:
    void paintBackground(QPainter& painter, const QRectF& bounds) override;

private:
    NotchPressButton(const QString& text, const QString& symbol, QWidget* parent);
    void setLabel(const QString& text, const QString& symbol);

    std::optional<QColor> m_fill;
    std::optional<double> m_radius;
};

// Runs `build` on the next turn of the event loop, once however many times
// it was asked for; the old content is replaced then. A tab asks for it from
// its services' change signals, which may come from inside a control's own
// click.
class NotchRebuild : public QObject {
    Q_OBJECT
public:
    NotchRebuild(QWidget* host, std::function<QWidget*()> build);
    void request();
    // Builds now (the first layout, and tests).
    void now();
    QWidget* content() const { return m_content; }

private:
    QWidget* m_host;
    std::function<QWidget*()> m_build;
    QPointer<QWidget> m_content;
    bool m_pending = false;
};

} // namespace pierlane
