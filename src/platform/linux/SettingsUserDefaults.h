#pragma once

// User defaults kept in an INI file through QSettings, by default
// $XDG_CONFIG_HOME/PierLane/defaults.ini. Keys are escaped before they reach
// QSettings so that '/' and '\' stay part of the key instead of naming a
// group; the file stores scalars as text and data as @ByteArray(...).
//
// A change is read back at once in this process; the file is written once
// per burst of changes, a quarter of a second after its first change, and
// always before the object goes away. Writing the file locks, rewrites and
// syncs it to disk, which costs milliseconds: the launch's first frame must
// not wait for one write per key.

#include "platform/UserDefaults.h"

#include <QSettings>
#include <QTimer>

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
    // False when the file could not be written (QSettings' status).
    bool synchronize() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleWrite();
    void write();

    std::unique_ptr<QSettings> m_settings;
    QTimer m_write;
    // A change waits to be written.
    bool m_changed = false;
};

} // namespace pierlane
