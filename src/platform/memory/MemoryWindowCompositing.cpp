/*
 * Keeps compositing state in containers keyed by window id, so that the getters read back what the
 * setters stored. A shape that was never set or was cleared has no entry and reads as none, which
 * differs from a stored empty region. Only the running switch sends a signal.
 */
#include "platform/memory/MemoryWindowCompositing.h"

namespace pierlane {

void MemoryWindowCompositing::setRunning(bool running)
{
    if (running == m_running)
        return;
    // Stored before the signal, so a slot that asks compositorRunning() sees the new value.
    m_running = running;
    emit compositorRunningChanged(running);
}

void MemoryWindowCompositing::setBlurBehind(WId window, bool enabled)
{
    if (enabled)
        m_blur.insert(window);
    else
        m_blur.remove(window);
}

void MemoryWindowCompositing::setShape(WId window, const std::optional<QRegion>& region)
{
    // Clearing counts as well: setting a shape and then removing it makes two writes.
    ++m_shapeWrites[window];
    if (region)
        m_shapes.insert(window, *region);
    else
        m_shapes.remove(window);
}

std::optional<QRegion> MemoryWindowCompositing::shape(WId window)
{
    const auto found = m_shapes.constFind(window);
    if (found == m_shapes.constEnd())
        return std::nullopt;
    return *found;
}

void MemoryWindowCompositing::setInputShape(WId window, const std::optional<QRegion>& region)
{
    if (region)
        m_inputShapes.insert(window, *region);
    else
        m_inputShapes.remove(window);
}

std::optional<QRegion> MemoryWindowCompositing::inputShape(WId window)
{
    const auto found = m_inputShapes.constFind(window);
    if (found == m_inputShapes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace pierlane
