#include "platform/linux/X11SystemTrayWatch.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace pierlane {

X11SystemTrayWatch::X11SystemTrayWatch(QObject* parent)
    : SystemTrayWatch(parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return;
    // The signal belongs to the xcb plugin, so it is found by name; a plugin
    // without it leaves the watch silent rather than warning.
    const int index = native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)");
    if (index < 0)
        return;
    const QMetaMethod changed = native->metaObject()->method(index);
    const QMetaMethod relay = staticMetaObject.method(staticMetaObject.indexOfSignal("trayChanged()"));
    m_following = static_cast<bool>(connect(native, changed, this, relay, Qt::QueuedConnection));
}

void X11SystemTrayWatch::connectNotify(const QMetaMethod& signal)
{
    SystemTrayWatch::connectNotify(signal);
    if (!m_following || m_trayAsked || signal != QMetaMethod::fromSignal(&SystemTrayWatch::trayChanged))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return;
    m_trayAsked = true;
    // Asking for the tray window makes the plugin start following the tray.
    native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen);
}

} // namespace pierlane
