/*
 * Asks a file manager over D-Bus to show a file and opens the file's folder when that fails.
 * reveal() returns once the call is sent; a watcher handles the reply later and deletes itself.
 */
#include "platform/linux/FreedesktopFileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUuid>

namespace pierlane {

FreedesktopFileReveal::FreedesktopFileReveal(const QString& busAddress, OpenUrl openUrl)
    : m_busAddress(busAddress)
    , m_openUrl(std::move(openUrl))
{
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The random part keeps two objects from sharing, and on destruction closing, one named
    // connection.
    if (!m_busAddress.isEmpty())
        m_connectionName = QStringLiteral("pierlane-file-reveal-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

FreedesktopFileReveal::~FreedesktopFileReveal()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void FreedesktopFileReveal::reveal(const QString& path)
{
    const QFileInfo info(path);
    const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // Copied for the callback below, which captures no `this` and so can run after this object is
    // gone.
    const OpenUrl openFolder = m_openUrl;

    // Under a name already connected, connectToBus() returns the existing connection, so repeated
    // calls share one.
    const QDBusConnection bus = m_connectionName.isEmpty()
        ? QDBusConnection::sessionBus()
        : QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here.
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: starting a file manager by activation may take a while,
    // and the menu that asked must not wait for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolder, folder] {
        if (watcher->isError())
            openFolder(folder);
        watcher->deleteLater();
    });
}

} // namespace pierlane
