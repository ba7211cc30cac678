/*
 * Hands out host figures from memory and counts how often each was asked for. A setter replaces a
 * figure, and passing nullopt makes it absent again. The volume figure and its count share a
 * mutex; the processor and memory figures have none, so their use must stay on one thread at a
 * time.
 */
#pragma once

#include "platform/HostStatistics.h"

#include <QMutex>

namespace pierlane {

// Host figures that tests set; every reading is absent until set.
class MemoryHostStatistics final : public HostStatistics {
public:
    std::optional<ProcessorTicks> processorTicks() override
    {
        ++m_processorReads;
        return m_ticks;
    }
    std::optional<MemoryUsage> memoryUsage() override
    {
        ++m_memoryReads;
        return m_memory;
    }
    std::optional<VolumeCapacity> homeVolumeCapacity() const override
    {
        // Counting and copying happen under one lock, so a reader on another thread gets a whole
        // capacity.
        QMutexLocker lock(&m_volumeLock);
        ++m_volumeReads;
        return m_volume;
    }

    void setProcessorTicks(std::optional<ProcessorTicks> ticks) { m_ticks = ticks; }
    void setMemoryUsage(std::optional<MemoryUsage> usage) { m_memory = usage; }
    void setHomeVolumeCapacity(std::optional<VolumeCapacity> capacity)
    {
        QMutexLocker lock(&m_volumeLock);
        m_volume = capacity;
    }

    int processorReads() const { return m_processorReads; }
    int memoryReads() const { return m_memoryReads; }
    int volumeReads() const
    {
        QMutexLocker lock(&m_volumeLock);
        return m_volumeReads;
    }

private:
    std::optional<ProcessorTicks> m_ticks;
    std::optional<MemoryUsage> m_memory;
    // Mutable because const methods have to lock it.
    mutable QMutex m_volumeLock;
    std::optional<VolumeCapacity> m_volume;
    int m_processorReads = 0;
    int m_memoryReads = 0;
    mutable int m_volumeReads = 0;
};

} // namespace pierlane
