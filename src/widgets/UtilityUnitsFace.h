#pragma once

// The unit converter widget: a menu of the kit's six conversions titled with
// the chosen one, a value field bound to the kit's value, and the converted
// result beside it, worked out each time it is shown.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace pierlane {

class UtilityKit;

class UtilityUnitsFace : public QWidget {
    Q_OBJECT
public:
    UtilityUnitsFace(UtilityKit* kit, WidgetMetrics metrics, QWidget* parent = nullptr);
    ~UtilityUnitsFace() override;

    const WidgetMetrics& metrics() const { return m_metrics; }
    QToolButton* modeButton() const { return m_mode; }
    QLineEdit* valueField() const { return m_value; }
    // The result as shown.
    QString result() const;
    // The conversions menu, one entry per mode.
    QMenu* modeMenu() const;

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

private:
    void showKitValues();
    void applyColours();

    QPointer<UtilityKit> m_kit;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    QToolButton* m_mode = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_result = nullptr;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace pierlane
