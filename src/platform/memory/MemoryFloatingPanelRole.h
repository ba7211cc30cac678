#pragma once

// Records every window given the floating panel's role, and whether it was
// already on screen at that moment, for tests.

#include "platform/FloatingPanelRole.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryFloatingPanelRole : public FloatingPanelRole {
public:
    struct Application {
        QPointer<QWindow> window;
        bool windowWasVisible = false;
    };

    void apply(QWindow& window) override { m_applications.append({&window, window.isVisible()}); }

    const QList<Application>& applications() const { return m_applications; }

private:
    QList<Application> m_applications;
};

} // namespace pierlane
