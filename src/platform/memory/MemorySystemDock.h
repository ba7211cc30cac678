#pragma once

// A system Dock domain held in memory, for tests: the layout dictionary and
// the preferences are one map that tests set directly.

#include "platform/SystemDock.h"

namespace pierlane {

class MemorySystemDock : public SystemDock {
public:
    std::optional<QString> preferencesFilePath() const override { return m_filePath; }
    QVariant preference(const QString& key) const override;
    FileStatus setPreference(const QString& key, const QVariant& value) override;
    FileStatus removePreference(const QString& key) override;
    std::optional<QVariantMap> readLayout() const override;
    void restart() override { ++m_restartCount; }

    // Replaces the whole domain; nothing makes the domain unreadable (no
    // layout, no preference values) while keeping what it held.
    void setLayout(const std::optional<QVariantMap>& layout);
    QVariantMap domain() const { return m_domain; }
    void setPreferencesFilePath(std::optional<QString> path) { m_filePath = std::move(path); }
    // Makes every later write fail with this reason (empty: writes succeed).
    void setWriteFailure(const QString& reason) { m_writeFailure = reason; }
    int restartCount() const { return m_restartCount; }

private:
    QVariantMap m_domain;
    bool m_readable = true;
    std::optional<QString> m_filePath;
    QString m_writeFailure;
    int m_restartCount = 0;
};

} // namespace pierlane
