#pragma once

#include "dock/model/NotchActivity.h"

#include <QList>
#include <QObject>

namespace pierlane {

class UserDefaults;

// The user's settings of the notch panel, loaded from the user defaults when
// created and written back as soon as one changes.
class NotchPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool fileDropEnabled READ fileDropEnabled WRITE setFileDropEnabled NOTIFY fileDropEnabledChanged)
    Q_PROPERTY(QList<NotchActivity> widgets READ widgets WRITE setWidgets NOTIFY widgetsChanged)

public:
    static inline const QString enabledKey = QStringLiteral("companionNotchEnabled");
    static inline const QString fileDropEnabledKey = QStringLiteral("notchFileDropEnabled");
    static inline const QString widgetsKey = QStringLiteral("notchWidgets");

    // The one instance, over the standard user defaults.
    static NotchPreferences& shared();

    explicit NotchPreferences(UserDefaults* defaults, QObject* parent = nullptr);

    // The notch companion is on.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Files may be dropped on the notch.
    bool fileDropEnabled() const { return m_fileDropEnabled; }
    void setFileDropEnabled(bool enabled);
    // The tabs the user chose, in order; stored as their titles as assigned.
    const QList<NotchActivity>& widgets() const { return m_widgets; }
    void setWidgets(const QList<NotchActivity>& widgets);

    // The tabs without home, buddy and routines and without repeats; the
    // first occurrence keeps its place.
    static QList<NotchActivity> normalizedWidgets(const QList<NotchActivity>& widgets);
    static QList<NotchActivity> defaultWidgets();

signals:
    void enabledChanged(bool enabled);
    void fileDropEnabledChanged(bool enabled);
    void widgetsChanged();

private:
    UserDefaults* m_defaults = nullptr;
    bool m_enabled = false;
    bool m_fileDropEnabled = true;
    QList<NotchActivity> m_widgets;
};

} // namespace pierlane
