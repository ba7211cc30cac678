#include "platform/linux/PortalSystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QUuid>

namespace pierlane {

namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAccessibility = QStringLiteral("org.gnome.desktop.a11y.interface");

// The portal's Read wraps the value in a second variant; ReadOne and the
// change signal do not. Either way the plain value comes out.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<unsigned> unsignedValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
        if (value.toLongLong() < 0)
            return std::nullopt;
        return static_cast<unsigned>(value.toUInt());
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolValue(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

bool applicationPaletteIsDark()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(const QString& busAddress, PaletteIsDark paletteIsDark,
                                               QObject* parent)
    : SystemAppearance(parent)
    , m_paletteIsDark(paletteIsDark ? std::move(paletteIsDark) : PaletteIsDark(applicationPaletteIsDark))
{
    // The session's own bus is the process's shared connection: a private
    // connection to it would look its address up again, and where the
    // session has no bus address that means starting dbus-launch once more
    // while the dock is still on its way to the screen.
    if (!busAddress.isEmpty())
        m_connectionName = QStringLiteral("pierlane-appearance-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                               : QDBusConnection::connectToBus(busAddress, m_connectionName);
    recompute();
    // Without a colour-scheme preference the palette decides: follow it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (!bus.isConnected())
        return;
    // The slot's argument type is looked up by name when connecting; make
    // sure it is known before the first reply has used it.
    qRegisterMetaType<QDBusVariant>();
    // Naming the portal's service makes the bus deliver only its signals.
    bus.connect(service, objectPath, interface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(appearanceNamespace, QStringLiteral("color-scheme"));
    read(appearanceNamespace, QStringLiteral("contrast"));
    read(appearanceNamespace, QStringLiteral("reduced-motion"));
    read(gnomeInterface, QStringLiteral("enable-animations"));
    read(gnomeAccessibility, QStringLiteral("high-contrast"));
}

PortalSystemAppearance::~PortalSystemAppearance()
{
    // The shared session connection stays; the bus drops this object's
    // signal hooks as it goes.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool PortalSystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        recompute();
    return SystemAppearance::eventFilter(watched, event);
}

void PortalSystemAppearance::read(const QString& nameSpace, const QString& key)
{
    const QDBusConnection bus(m_connectionName);
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, QStringLiteral("Read"));
    call << nameSpace << key;
    // Asynchronous, so that a slow or missing portal never holds up start-up.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, nameSpace, key] {
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // A change announced while the read was under way is newer than
        // the read's answer.
        const bool superseded = m_announced.contains(nameSpace + QLatin1Char('/') + key);
        if (!reply.isError() && !superseded)
            apply(nameSpace, key, reply.value().variant());
        watcher->deleteLater();
    });
}

void PortalSystemAppearance::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    m_announced.insert(nameSpace + QLatin1Char('/') + key);
    apply(nameSpace, key, value.variant());
}

void PortalSystemAppearance::apply(const QString& nameSpace, const QString& key, const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (nameSpace == appearanceNamespace) {
        if (key == QLatin1String("color-scheme"))
            m_colorScheme = unsignedValue(value);
        else if (key == QLatin1String("contrast"))
            m_contrast = unsignedValue(value);
        else if (key == QLatin1String("reduced-motion"))
            m_reducedMotion = unsignedValue(value);
        else
            return;
    } else if (nameSpace == gnomeInterface && key == QLatin1String("enable-animations")) {
        m_enableAnimations = boolValue(value);
    } else if (nameSpace == gnomeAccessibility && key == QLatin1String("high-contrast")) {
        m_highContrast = boolValue(value);
    } else {
        return;
    }
    recompute();
}

void PortalSystemAppearance::recompute()
{
    AppearanceSettings settings;
    // color-scheme: 1 prefers dark, 2 prefers light, 0 has no preference.
    if (m_colorScheme == 1u)
        settings.dark = true;
    else if (m_colorScheme == 2u)
        settings.dark = false;
    else
        settings.dark = m_paletteIsDark();
    settings.reduceMotion = m_reducedMotion == 1u || m_enableAnimations == false;
    settings.increaseContrast = m_contrast == 1u || m_highContrast == true;
    // No desktop publishes a transparency preference; it stays off.
    settings.reduceTransparency = false;
    publish(settings);
}

std::unique_ptr<SystemAppearance> makeSessionAppearance()
{
    return std::make_unique<PortalSystemAppearance>();
}

} // namespace pierlane
