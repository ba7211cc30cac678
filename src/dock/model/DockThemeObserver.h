#pragma once

#include <QObject>

namespace pierlane {

class SystemAppearance;

// Follows whether the system appearance is dark.
class DockThemeObserver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool systemIsDark READ systemIsDark NOTIFY systemIsDarkChanged)

public:
    // `appearance`: where the system's appearance comes from; it outlives
    // the observer.
    explicit DockThemeObserver(SystemAppearance& appearance, QObject* parent = nullptr);

    bool systemIsDark() const { return m_systemIsDark; }

signals:
    void systemIsDarkChanged(bool dark);

private:
    void setSystemIsDark(bool dark);

    bool m_systemIsDark = false;
};

} // namespace pierlane
