#pragma once

// The login item as an XDG autostart entry: "pierlane.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart) starts the executable when a
// desktop session begins. The entry is ours when its Exec line is the one we
// write for our executable; it is enabled when it is ours and neither hidden
// (Hidden=true) nor switched off (X-GNOME-Autostart-enabled=false), the two
// ways session settings turn an entry off. There is no approval step here.

#include "platform/LoginItem.h"

#include <QByteArray>
#include <QString>

namespace pierlane {

class AutostartLoginItem : public LoginItem {
public:
    // `executablePath` empty: this process's executable. `autostartFolder`
    // empty: $XDG_CONFIG_HOME/autostart.
    explicit AutostartLoginItem(const QString& executablePath = {}, const QString& autostartFolder = {});

    LoginItemStatus status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    // There are no system settings of login items to open.
    void openSystemSettingsLoginItems() override {}

    QString entryPath() const;
    QString executablePath() const { return m_executable; }

    // The entry's text for `executable`.
    static QByteArray entryText(const QString& executable);
    // The value of an Exec key that runs `program` without arguments: quoted
    // when it holds a reserved character, with '%' doubled and the string
    // escapes of the value applied.
    static QString execValue(const QString& program);

private:
    QString m_executable;
    QString m_folder;
};

} // namespace pierlane
