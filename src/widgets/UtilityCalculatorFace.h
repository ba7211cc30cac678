#pragma once

// The calculator widget: the kit's display text over a four-by-four key pad.
// Every key press replaces the kit's display with the calculator rule of the
// display and the key, so every calculator on the dock shows the same text.
// On a dock too short for the display above the pad, the display moves to
// the pad's left and the rows share the face's height, so every key stays in
// view and can be clicked.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace pierlane {

class UtilityKit;

class UtilityCalculatorFace : public QWidget {
    Q_OBJECT
public:
    // The sixteen key captions, row by row.
    static const QStringList& standardKeys();

    // Where the display and each key lie in a face of `size` (points), for
    // a display line `displayLine` high. The pad has four columns.
    struct Arrangement {
        QRectF display;
        QList<QRectF> keys;
        bool displayBeside = false; // the display left of the pad, not above it
        double keyFontSize = 10;

        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };
    static Arrangement arrange(const QSizeF& size, double displayLine, qsizetype keyCount);

    UtilityCalculatorFace(UtilityKit* kit, WidgetMetrics metrics, const QStringList& keys = standardKeys(),
                          QWidget* parent = nullptr);

    const QStringList& keys() const { return m_keys; }
    const WidgetMetrics& metrics() const { return m_metrics; }
    // What the display shows now.
    QString display() const;
    // The key with this caption, or null.
    QAbstractButton* key(const QString& caption) const;

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void press(const QString& caption);
    void follow();
    void applyColours();
    void place();

    QPointer<UtilityKit> m_kit;
    WidgetMetrics m_metrics;
    QStringList m_keys;
    WidgetEnvironment m_environment;
    QLabel* m_display = nullptr;
    QList<QAbstractButton*> m_buttons;
};

} // namespace pierlane
