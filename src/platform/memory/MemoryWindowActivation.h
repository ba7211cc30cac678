#pragma once

// Window activation for tests and for platforms without a window system to
// ask: it records the windows it was asked to bring to the user.

#include "platform/WindowActivation.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryWindowActivation : public WindowActivation {
public:
    bool activate(QWindow& window) override
    {
        m_requests.append(&window);
        return true;
    }

    // The windows asked for, oldest first.
    const QList<QPointer<QWindow>>& requests() const { return m_requests; }

private:
    QList<QPointer<QWindow>> m_requests;
};

} // namespace pierlane
