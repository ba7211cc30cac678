#pragma once

// User defaults kept in an INI file through QSettings, by default
// $XDG_CONFIG_HOME/PierLane/defaults.ini. Keys are escaped before they reach
// QSettings so that '/' and '\' stay part of the key instead of naming a
// group; the file stores scalars as text and data as @ByteArray(...).

#include "platform/UserDefaults.h"

#include <QSettings>

#include <memory>

namespace pierlane {

class SettingsUserDefaults : public UserDefaults {
    Q_OBJECT
public:
    // The INI file at `filePath`, or the default location when it is empty.
    explicit SettingsUserDefaults(const QString& filePath = {}, QObject* parent = nullptr);
    ~SettingsUserDefaults() override;

    static QString defaultFilePath();
    QString filePath() const;

    QVariant value(const QString& key) const override;
    bool contains(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace pierlane
