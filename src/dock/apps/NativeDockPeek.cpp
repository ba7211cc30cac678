#include "dock/apps/NativeDockPeek.h"

#include <QGuiApplication>

#include <chrono>

namespace pierlane {

NativeDockPeek::NativeDockPeek(Readers readers, QObject* parent)
    : QObject(parent)
    , m_readers(std::move(readers))
{
    if (!m_readers.modifierFlags)
        m_readers.modifierFlags = [] { return QGuiApplication::queryKeyboardModifiers(); };
    if (!m_readers.pressedMouseButtons)
        m_readers.pressedMouseButtons = [] { return QGuiApplication::mouseButtons(); };
    if (!m_readers.monotonicTime)
        m_readers.monotonicTime = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

void NativeDockPeek::start(std::function<bool()> enabled, std::function<bool()> canBegin,
                           std::function<void(bool)> changed)
{
    if (m_running)
        return;
    m_running = true;
    m_enabled = std::move(enabled);
    m_canBegin = std::move(canBegin);
    m_changed = std::move(changed);
}

void NativeDockPeek::stop()
{
    m_running = false;
    cancel();
}

void NativeDockPeek::cancel()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_changed)
        m_changed(false);
}

} // namespace pierlane
