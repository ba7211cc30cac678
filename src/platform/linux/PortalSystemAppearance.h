#pragma once

// The appearance from the freedesktop settings portal: the colour scheme and
// contrast of org.freedesktop.appearance, GNOME's animation and high-contrast
// switches, read when created and followed through SettingChanged. Without a
// portal answer, dark follows the lightness of the application palette's
// window colour.

#include "platform/SystemAppearance.h"

#include <QSet>
#include <QString>
#include <QDBusVariant>
#include <QVariant>

#include <functional>
#include <optional>

namespace pierlane {

class PortalSystemAppearance : public SystemAppearance {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

    // Whether the palette in use is dark, asked when the portal gives no
    // colour scheme.
    using PaletteIsDark = std::function<bool()>;

    // `busAddress` empty: the session bus.
    explicit PortalSystemAppearance(const QString& busAddress = {}, PaletteIsDark paletteIsDark = {},
                                    QObject* parent = nullptr);
    ~PortalSystemAppearance() override;

    // One portal setting as it arrives (namespace, key, value); unknown keys
    // and values of the wrong type change nothing.
    void apply(const QString& nameSpace, const QString& key, const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& nameSpace, const QString& key);
    void recompute();

    QString m_connectionName;
    // Settings the portal announced a change of (namespace/key).
    QSet<QString> m_announced;
    PaletteIsDark m_paletteIsDark;
    std::optional<unsigned> m_colorScheme;
    std::optional<unsigned> m_contrast;
    std::optional<unsigned> m_reducedMotion;
    std::optional<bool> m_enableAnimations;
    std::optional<bool> m_highContrast;
};

} // namespace pierlane
