/*
 * Keeps the last dark flag read from the palette, so that readers and bound properties need no
 * lookup of their own.
 */
#pragma once

#include <QObject>

namespace pierlane {

// Follows whether the system appearance is dark.
class DockThemeObserver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool systemIsDark READ systemIsDark NOTIFY systemIsDarkChanged)

public:
    explicit DockThemeObserver(QObject* parent = nullptr);

    bool systemIsDark() const { return m_systemIsDark; }

signals:
    void systemIsDarkChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    // A light first reading matches this and emits nothing.
    bool m_systemIsDark = false;
};

} // namespace pierlane
