#pragma once

// Records every window given a window role (the floating panel's, the status
// window's), and whether it was already on screen at that moment, for tests.

#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

template <class Role>
class MemoryWindowRole : public Role {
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
