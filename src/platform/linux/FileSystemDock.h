#pragma once

// The system Dock domain kept in SystemDock.ini in the data folder (the
// format is described in SystemDockFile.h). X11 has no system dock to
// restart, so restart() does nothing.

#include "platform/SystemDock.h"

namespace pierlane {

class FileSystemDock : public SystemDock {
public:
    // The file at `filePath`, or SystemDock.ini in the data folder.
    explicit FileSystemDock(std::optional<QString> filePath = std::nullopt);

    static constexpr const char* fileName = "SystemDock.ini";

    std::optional<QString> preferencesFilePath() const override;
    QVariant preference(const QString& key) const override;
    FileStatus setPreference(const QString& key, const QVariant& value) override;
    FileStatus removePreference(const QString& key) override;
    // Reads the file only as a regular, non-blocking file of at most 1 MiB;
    // a missing, unreadable or malformed file has no layout.
    std::optional<QVariantMap> readLayout() const override;
    void restart() override {}

private:
    FileStatus write(const QString& key, const QVariant& value);

    std::optional<QString> m_filePath;
};

} // namespace pierlane
