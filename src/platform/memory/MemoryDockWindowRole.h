#pragma once

// Records every window given the dock role, and whether it was already on
// screen at that moment, for tests.

#include "platform/DockWindowRole.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryDockWindowRole : public DockWindowRole {
public:
    struct Application {
        QPointer<QWindow> window;
        bool windowWasVisible = false;
    };

    void apply(QWindow& window) override;

    const QList<Application>& applications() const { return m_applications; }

private:
    QList<Application> m_applications;
};

} // namespace pierlane
