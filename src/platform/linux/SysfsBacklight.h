#pragma once

// Display brightness from the kernel's backlight devices
// (/sys/class/backlight/<name>/brightness and max_brightness). The device
// the keys change is the one a desktop would pick for its built-in panel:
// firmware interfaces first, then platform drivers, then raw ones, by name
// within each kind. The kernel does not say which X screen a device lights,
// so it serves every pointer position.
//
// Writes go to logind's Session.SetBrightness on the system bus, which
// allows the session's own user to set the light without privileges; the
// call is sent without waiting for its answer. Where no logind answers,
// the device file is written directly when the process may.

#include "platform/Backlight.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

namespace pierlane {

class SysfsBacklight final : public Backlight {
public:
    struct Options {
        QString root = QStringLiteral("/sys/class/backlight");
        QString systemBusAddress;  // empty: the system bus
        // The logind session object; empty: the caller's own ("auto").
        QString sessionPath;
    };

    SysfsBacklight();
    explicit SysfsBacklight(Options options);

    bool available() const override;
    std::optional<quint32> display(const std::optional<QPointF>& pointer) const override;
    std::optional<double> brightness(quint32 display) const override;
    bool setBrightness(quint32 display, double level) override;

    // The devices in the order of preference; a display's id is its
    // position in this list plus one.
    QStringList devices() const;

private:
    struct Device {
        QString name;
        qint64 maximum = 0;
    };

    std::optional<qint64> readNumber(const QString& device, const QString& file) const;
    const QList<Device>& rankedDevices() const;
    std::optional<Device> deviceFor(quint32 display) const;
    void forgetDevices() const;
    bool logindAnswers() const;

    Options m_options;
    // Brightness keys and fades ask many times a second: the devices'
    // order and maxima are read once for a set of device names (again
    // after a failed read or write), and whether logind is there once.
    mutable QStringList m_names;
    mutable QList<Device> m_ranked;
    mutable bool m_rankedValid = false;
    mutable std::optional<bool> m_logindAnswers;
};

} // namespace pierlane
