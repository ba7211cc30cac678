#pragma once

// Reveals files through the freedesktop file manager interface:
// org.freedesktop.FileManager1.ShowItems on the session bus. When no file
// manager answers (none on the bus, none that can be started, or the call
// fails) the folder that holds the file is opened instead.

#include "platform/FileReveal.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace pierlane {

class FreedesktopFileReveal : public FileReveal {
public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString interface = QStringLiteral("org.freedesktop.FileManager1");

    // `busAddress` empty: the session bus. `openUrl` absent: the desktop's
    // URL opener (QDesktopServices).
    explicit FreedesktopFileReveal(const QString& busAddress = {}, OpenUrl openUrl = {});
    ~FreedesktopFileReveal() override;

    FreedesktopFileReveal(const FreedesktopFileReveal&) = delete;
    FreedesktopFileReveal& operator=(const FreedesktopFileReveal&) = delete;

    void reveal(const QString& path) override;

private:
    QString m_busAddress;
    QString m_connectionName; // of the private connection to `m_busAddress`
    OpenUrl m_openUrl;
};

} // namespace pierlane
