/*
 * Turns calls from a test into keyboard and mouse events and keeps the state that the monitor
 * reports. Each press or release first updates the modifiers, buttons or held keys and then emits
 * through emitIfWatching(), so a listener that queries the monitor sees the new state. Modifiers
 * and buttons change even when nobody is watching, while keys are added to the held set only
 * between start() and stop().
 */
#include "platform/memory/MemoryKeyboardMonitor.h"

namespace pierlane {

namespace {

// Codes for the other modifiers, out of the way of the Shift keys.
quint32 codeFor(Qt::KeyboardModifier modifier)
{
    switch (modifier) {
    case Qt::ControlModifier: return 37;
    case Qt::AltModifier: return 64;
    case Qt::MetaModifier: return 133;
    // Modifiers not listed above share code 0, so the held set cannot tell them apart.
    default: return 0;
    }
}

} // namespace

bool MemoryKeyboardMonitor::start()
{
    if (!m_available)
        return false;
    m_watching = true;
    return true;
}

void MemoryKeyboardMonitor::stop()
{
    m_watching = false;
    // Modifiers and mouse buttons keep their values; only the held keys are forgotten.
    m_held.clear();
}

void MemoryKeyboardMonitor::emitIfWatching(const KeyboardMonitorEvent& event)
{
    if (m_watching)
        emit this->event(event);
}

void MemoryKeyboardMonitor::modifierKey(quint32 keyCode, bool shiftKey, bool down, double timestamp)
{
    // A release removes the key even when not watching, so no key stays held by mistake.
    if (down && m_watching)
        m_held.insert(keyCode);
    else
        m_held.remove(keyCode);
    KeyboardMonitorEvent event;
    event.type = KeyboardMonitorEvent::Type::modifiersChanged;
    event.keyCode = keyCode;
    event.shiftKey = shiftKey;
    // Callers update m_modifiers before coming here, as the event carries the state after the
    // change.
    event.modifiers = m_modifiers;
    event.timestamp = timestamp;
    emitIfWatching(event);
}

void MemoryKeyboardMonitor::pressShift(double timestamp, bool right)
{
    m_modifiers |= Qt::ShiftModifier;
    modifierKey(right ? rightShiftCode : leftShiftCode, true, true, timestamp);
}

void MemoryKeyboardMonitor::releaseShift(double timestamp, bool right)
{
    // With 50 and 62 both down, releasing the right key finds 50 in m_held and the event still
    // reports Shift. Releasing the left key then finds no 62 and clears it.
    const quint32 other = right ? leftShiftCode : rightShiftCode;
    // Shift stays held while the other Shift key is down.
    if (!m_held.contains(other))
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::ShiftModifier);
    modifierKey(right ? rightShiftCode : leftShiftCode, true, false, timestamp);
}

void MemoryKeyboardMonitor::pressModifier(Qt::KeyboardModifier modifier, double timestamp)
{
    m_modifiers |= modifier;
    modifierKey(codeFor(modifier), false, true, timestamp);
}

void MemoryKeyboardMonitor::releaseModifier(Qt::KeyboardModifier modifier, double timestamp)
{
    m_modifiers &= ~Qt::KeyboardModifiers(modifier);
    modifierKey(codeFor(modifier), false, false, timestamp);
}

void MemoryKeyboardMonitor::pressKey(quint32 keyCode, double timestamp)
{
    if (m_watching)
        m_held.insert(keyCode);
    // Plain key events carry no modifiers; listeners can ask modifiers() for them.
    emitIfWatching({KeyboardMonitorEvent::Type::keyDown, keyCode, false, {}, timestamp});
}

void MemoryKeyboardMonitor::releaseKey(quint32 keyCode, double timestamp)
{
    m_held.remove(keyCode);
    emitIfWatching({KeyboardMonitorEvent::Type::keyUp, keyCode, false, {}, timestamp});
}

void MemoryKeyboardMonitor::pressMouse(Qt::MouseButton button, double timestamp)
{
    m_buttons |= button;
    emitIfWatching({KeyboardMonitorEvent::Type::mouseDown, 0, false, {}, timestamp});
}

void MemoryKeyboardMonitor::releaseMouse(Qt::MouseButton button, double timestamp)
{
    m_buttons &= ~Qt::MouseButtons(button);
    emitIfWatching({KeyboardMonitorEvent::Type::mouseUp, 0, false, {}, timestamp});
}

} // namespace pierlane
