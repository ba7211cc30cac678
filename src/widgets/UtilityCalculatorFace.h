#pragma once

// The calculator widget: the kit's display text over a four-by-four key pad.
// Every key press replaces the kit's display with the calculator rule of the
// display and the key, so every calculator on the dock shows the same text.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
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

    QPointer<UtilityKit> m_kit;
    WidgetMetrics m_metrics;
    QStringList m_keys;
    WidgetEnvironment m_environment;
    QWidget* m_content = nullptr;
    QLabel* m_display = nullptr;
    QList<QAbstractButton*> m_buttons;
};

} // namespace pierlane
