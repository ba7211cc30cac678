#pragma once

// The system controls face: five round buttons in a row. Wi-Fi, Bluetooth and
// Focus toggle through the utility kit and show its live state; Display and
// Keyboard open their settings. The face keeps no state of its own: it is
// rebuilt from the kit's published values whenever they change.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace pierlane {

class CircularControl;
class DockStore;
class UtilityKit;

class SystemControlsWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString rowHelp =
        QStringLiteral("Wi-Fi, Bluetooth and Focus toggle live. Display and Keyboard open System Settings.");

    SystemControlsWidget(DockStore& store, UtilityKit& kit, const WidgetMetrics& metrics, double width,
                         QWidget* parent = nullptr);

    // Captions show from 70 points high and 300 wide.
    static bool showsCaptions(double metricsHeight, double width);
    // 32 from 70 points high and 240 wide, else 27.
    static double controlDiameter(double metricsHeight, double width);
    // "Turn Wi-Fi off · <name>" or "Turn Wi-Fi on".
    static QString wifiLabel(bool on, const QString& networkName);
    // A radio control's label: the failure of its last toggle when there is
    // one, "<radio> unavailable" when the system has no such radio, else
    // `label`.
    static QString radioLabel(const QString& label, bool present, const QString& radio, const QString& failure);

    void setWidgetWidth(double width);
    void setEnvironment(const WidgetEnvironment& environment);

    // Left to right: Wi-Fi, Bluetooth, displays, Focus, keyboard.
    QList<CircularControl*> controls() const;
    // The captions, empty when none are shown.
    QList<QLabel*> captions() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // The outcomes of the Wi-Fi, Bluetooth and Focus actions, in that order.
    static QStringList outcomes(const UtilityKit& kit);

    DockStore& m_store;
    QPointer<UtilityKit> m_kit;
    WidgetMetrics m_metrics;
    double m_width;
    WidgetEnvironment m_environment;
    QWidget* m_row = nullptr;
    QStringList m_outcomes;
};

} // namespace pierlane
