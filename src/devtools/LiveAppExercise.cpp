#include "devtools/LiveAppExercise.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace pierlane {

const QStringList& LiveAppExercise::flags()
{
    static const QStringList list{
        QStringLiteral("--exercise-live"),
        QStringLiteral("--exercise-script-voice"),
        QStringLiteral("--open-script-editor"),
    };
    return list;
}

void LiveAppExercise::start(DockStore& store, NotchPanelController* notch, QWidget* dock)
{
    start(store, notch, dock, QCoreApplication::arguments());
}

void LiveAppExercise::start(DockStore& store, NotchPanelController* notch, QWidget* dock,
                            const QStringList& arguments)
{
    Q_UNUSED(store);
    Q_UNUSED(notch);
    Q_UNUSED(dock);
    m_requestedFlags.clear();
    for (const QString& flag : flags()) {
        if (arguments.contains(flag))
            m_requestedFlags.append(flag);
    }
    if (!m_requestedFlags.isEmpty())
        qWarning("PierLane: %s is not available in this build; nothing was run.",
                 qPrintable(m_requestedFlags.join(QStringLiteral(", "))));
}

} // namespace pierlane
