// Shows the floating music player on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb), prints "MAPPED <native window id>" once the window
// manager has put it on screen, and stays until it is terminated.
//
//   pierlane_detached_player_probe [--helper <pierlane executable>] [--lyrics <folder>]
//                                  [--import <lrc file>] [--expanded]
//
// With --helper the player follows the music on the session bus through that
// executable's media helper mode; --lyrics names the folder of imported
// lyrics, and --import imports the file there for the first track that
// plays; --expanded opens the lyrics area once the player is shown.

#include "music/LocalLyrics.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "notch/DetachedMusicPanelController.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "platform/SystemAppearance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QIcon>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include "notch/CompanionNotchPanel.h"
#include "notch/DetachedMusicGlassSurface.h"
#include "platform/AppNotifications.h"
#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/linux/X11WindowCompositing.h"

using namespace pierlane;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The panel takes its floating role and its shape on the probe's X
    // display.
    X11FloatingPanelRole role;
    X11WindowCompositing compositing;
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QStringList arguments = app.arguments().mid(1);
    const auto valueOf = [&](const QString& option) {
        const qsizetype at = arguments.indexOf(option);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QString helper = valueOf(QStringLiteral("--helper"));
    const QString lyricsFolder = valueOf(QStringLiteral("--lyrics"));
    const QString importFile = valueOf(QStringLiteral("--import"));
    const bool expanded = arguments.contains(QStringLiteral("--expanded"));

    // Without a helper none is found and nothing plays.
    NowPlayingService::HelperLocator locator;
    if (!helper.isEmpty())
        locator = [helper] { return helper; };
    NowPlayingService service(locator, &NowPlayingProcessStream::launch);
    LocalLyrics local(lyricsFolder);
    LyricsService::Options options;
    if (!lyricsFolder.isEmpty())
        options.local = &local;
    LyricsService lyrics(options, lyricsFolder);
    if (!importFile.isEmpty()) {
        QObject::connect(&service, &NowPlayingService::itemChanged, &lyrics,
                         [&lyrics, importFile, imported = false](const std::optional<PlayingItem>& item) mutable {
                             const std::optional<LyricsQuery> key = LyricsQuery::from(item);
                             if (imported || !key)
                                 return;
                             imported = true;
                             if (const std::optional<QString> failure = lyrics.importFile(importFile, *key))
                                 QTextStream(stderr) << "import: " << *failure << Qt::endl;
                             lyrics.load(item, true);
                         });
    }
    if (!helper.isEmpty()) {
        lyrics.observePlayback(&service);
        service.start();
    }
    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy(defaults);
    PermissionSettingsHandoff handoff;
    // Every accessibility setting off, as on a session without a settings
    // portal.
    MemorySystemAppearance appearance;
    AppNotifications notifications;
    DetachedMusicPanelController player(appearance, &service, &lyrics, notifications, false, privacy, handoff,
                                        [] { return true; }, [] { return false; });
    player.windowRole = &role;
    player.surface()->setCompositing(&compositing);
    if (!player.show(std::nullopt, std::nullopt, true)) {
        QTextStream(stdout) << "NOT SHOWN" << Qt::endl;
        return 1;
    }

    QWindow* window = player.panel()->windowHandle();
    const auto exposed = [&] { return window && window->isExposed(); };
    const QDeadlineTimer deadline(15000);
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (exposed() || deadline.hasExpired())
            waiting.quit();
    });
    poll.start(20);
    waiting.exec();
    QTextStream out(stdout);
    if (!exposed()) {
        out << "NOT MAPPED" << Qt::endl;
        return 1;
    }
    if (expanded)
        player.toggleLyrics();
    out << "MAPPED " << player.panel()->winId() << Qt::endl;
    return app.exec();
}
