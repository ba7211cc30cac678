#pragma once

// The update service as this build has it: PierLane is installed and updated
// by the system's package manager, so there is no updater to run. The
// service still offers the update items of the menus, and its published
// status text says where updates come from.

#include <QList>
#include <QObject>
#include <QString>

class QAction;

namespace pierlane {

class UpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
public:
    static inline const QString packageManagerStatus =
        QStringLiteral("Updates are delivered by your package manager.");
    static inline const QString checkedStatus =
        QStringLiteral("No update check here: install updates with your package manager.");

    // Created on first use; lives for the process.
    static UpdateService& shared();

    explicit UpdateService(QObject* parent = nullptr);

    QString statusText() const { return m_statusText; }

    // Appends a disabled item showing the status text (kept current for as
    // long as both live), then "Check for Updates…", which runs
    // checkFromMenu(). Any menu will do, so the service itself needs no
    // widget module.
    template <typename Menu>
    void addMenuItems(Menu* menu)
    {
        if (menu)
            menu->addActions(makeMenuItems(menu));
    }

    // The two items of addMenuItems(), owned by `owner`.
    QList<QAction*> makeMenuItems(QObject* owner);

    // There is no updater: the check only says so in the status text.
    void checkForUpdates();

public slots:
    void checkFromMenu();

signals:
    void statusTextChanged(const QString& statusText);

private:
    void setStatusText(const QString& text);

    QString m_statusText = packageManagerStatus;
};

} // namespace pierlane
