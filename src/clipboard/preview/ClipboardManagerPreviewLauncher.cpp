#include "clipboard/preview/ClipboardManagerPreviewLauncher.h"

#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"

#include <QApplication>
#include <QIcon>
#include <QSet>
#include <QTimer>

#include <vector>

namespace pierlane {

namespace {

const QSet<QString>& knownOptions()
{
    static const QSet<QString> options{QStringLiteral("--dark"), QStringLiteral("--light"),
                                       QStringLiteral("--narrow"), QStringLiteral("--empty"),
                                       QStringLiteral("--welcome")};
    return options;
}

} // namespace

bool ClipboardManagerPreviewLauncher::runIfRequested(const QStringList& arguments,
                                                     const AppearanceMaker& sessionAppearance,
                                                     const SampleMaker& sample)
{
    if (arguments.size() < 2 || arguments.at(1) != flag)
        return false;
    const QSet<QString> options(arguments.begin() + 2, arguments.end());
    for (const QString& option : options) {
        if (!knownOptions().contains(option)) {
            ClipboardManagerPreviewSession::printLine(usage);
            m_status = 2;
            return true;
        }
    }

    // The application object keeps pointers into these for its whole life.
    std::vector<QByteArray> storage;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(storage.size());

    // An ordinary application with windows of its own; X11 has no separate
    // activation policy to set.
    QApplication application(argc, argv.data());
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Windows without "--dark" or "--light" follow the session's setting
    // (without a session source: light, every setting off).
    std::unique_ptr<SystemAppearance> appearance = sessionAppearance ? sessionAppearance() : nullptr;
    if (!appearance)
        appearance = std::make_unique<MemorySystemAppearance>();

    // The mode's own notification centre: the session is all there is to hear it.
    AppNotifications notifications;
    m_session = std::make_unique<ClipboardManagerPreviewSession>(
        *appearance, notifications, options, sample ? sample() : QList<ClipboardManagerItem>());
    QApplication::setQuitOnLastWindowClosed(m_session->applicationShouldTerminateAfterLastWindowClosed());
    QTimer::singleShot(0, m_session.get(), [session = m_session.get()] { session->applicationDidFinishLaunching(); });
    application.exec();

    m_session.reset();
    m_status = 0;
    return true;
}

} // namespace pierlane
