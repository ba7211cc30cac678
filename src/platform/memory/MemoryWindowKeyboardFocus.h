#pragma once

// The keyboard hand-off for tests and for platforms without a window system
// to ask: it records each request and which window holds the keyboard.

#include "platform/WindowKeyboardFocus.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryWindowKeyboardFocus : public WindowKeyboardFocus {
public:
    struct Take {
        QPointer<QWindow> window;
        quint32 timestamp = 0;
    };

    bool take(QWindow& window, quint32 timestamp) override
    {
        m_takes.append({&window, timestamp});
        if (!m_holders.contains(&window))
            m_holders.append(&window);
        return true;
    }
    void giveBack(QWindow& window) override
    {
        if (m_holders.removeAll(&window) > 0)
            ++m_givenBack;
    }
    bool holds(const QWindow& window) const override
    {
        return m_holders.contains(const_cast<QWindow*>(&window));
    }

    const QList<Take>& takes() const { return m_takes; }
    // How often a held keyboard was given back.
    int givenBack() const { return m_givenBack; }

private:
    QList<Take> m_takes;
    QList<QPointer<QWindow>> m_holders;
    int m_givenBack = 0;
};

} // namespace pierlane
