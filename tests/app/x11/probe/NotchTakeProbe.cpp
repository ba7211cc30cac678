// Runs PierLane as its normal launch does (the session's backends, the
// delegate, the dock and the notch) on the display in DISPLAY (run with
// QT_QPA_PLATFORM=xcb), with the recorder's modules from <module folder>,
// and starts takes as the recorder window will, through the delegate's
// recording session. It is driven over its standard input, a command a
// line, and answers and reports on its standard output:
//
//   pierlane_notch_take_probe <module folder>
//
//   begin <hide 0|1> <file>  a take of the first display to <file> with the
//                            recording option hideNotch off or on, no sound
//   stop                     stops the take as the recorder window's button
//                            does (the notch's own menu is the trial's path)
//   notch                    "NOTCH <x> <y> <width> <height>": the notch
//                            window's frame now
//   tool                     "TOOL <x> <y>": the centre of the open notch's
//                            tool menu button on screen, or "TOOL none"
//   item <title>             "ITEM <x> <y>": the centre of the item named
//                            <title> in the tool menu on screen, or
//                            "ITEM none" while the menu is not shown
//
//   READY                    the resting notch is on screen
//   PHASE <phase>            the session's phase changed (its raw value)
//   SHOWS <text> <dot>       while a take is busy, what the notch's compact
//                            content shows on its right each time it
//                            changes, and whether its left holds the dot (1)
//   SAVED <file>             the take was published there
//   ERROR <message>          the take failed, or a command could not run

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "dock/model/DockStore.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchCompactContent.h"
#include "notch/NotchNavigation.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchSurface.h"
#include "platform/SessionBusAddress.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingSource.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QMenu>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <unistd.h>

#include <optional>

using namespace pierlane;

namespace {

void say(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QString point(const QPoint& at)
{
    return QString::number(at.x()) + QLatin1Char(' ') + QString::number(at.y());
}

} // namespace

int main(int argc, char** argv)
{
    // As the application starts: without a bus in the session, none.
    SessionBusAddress::keepFromAutolaunching();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return 2;

    // The session's backends, the recorder's through the modules of the
    // build (beside the application, not beside this probe).
    ApplicationRoot::Backends backends = ApplicationRoot::sessionBackends();
    ApplicationRoot::addRecordingBackends(backends, QString(), {arguments.at(1)});
    ApplicationRoot root(std::move(backends));
    AppDelegate& delegate = root.buildDelegate();
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });

    RecorderServices& recorder = delegate.recorder();
    RecordingSession& recording = recorder.session();
    QObject::connect(&recording, &RecordingSession::phaseChanged, &app, [&recording](RecordingPhase phase) {
        say(QStringLiteral("PHASE ") + rawValue(phase));
        if (phase == RecordingPhase::failed)
            say(QStringLiteral("ERROR ") + recording.error().value_or(QStringLiteral("(none)")));
        if (phase == RecordingPhase::ready && recording.originalURL())
            say(QStringLiteral("SAVED ") + recording.originalURL()->toLocalFile());
    });

    const auto panel = [&delegate]() -> QWidget* {
        NotchPanelController* notch = delegate.notch();
        return notch ? notch->panel() : nullptr;
    };
    const auto compact = [&delegate]() -> NotchCompactContent* {
        NotchPanelController* notch = delegate.notch();
        return notch && notch->surface() ? notch->surface()->compactContent() : nullptr;
    };
    const auto navigation = [&delegate]() -> NotchNavigation* {
        NotchPanelController* notch = delegate.notch();
        return notch && notch->surface() ? notch->surface()->navigation() : nullptr;
    };

    // What is reported as it happens.
    bool ready = false;
    std::optional<QString> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        QWidget* window = panel();
        if (!ready && window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
            ready = true;
            say(QStringLiteral("READY"));
        }
        NotchCompactContent* content = compact();
        if (!content || !RecordingSession::isBusy(recording.phase())) {
            shown.reset();
            return;
        }
        const QString now = content->recordingTimeText() + QLatin1Char(' ')
                            + (content->leftSide() == NotchCompactContent::Side::recordingDot ? QLatin1Char('1')
                                                                                               : QLatin1Char('0'));
        if (now != shown) {
            shown = now;
            say(QStringLiteral("SHOWS ") + now);
        }
    });
    watch.start(20);

    const auto begin = [&](bool hide, const QString& file) {
        recorder.options().setHideNotch(hide);
        recorder.options().setSystemAudio(false);
        recorder.options().setMicrophone(false);
        // The display list arrives once the stream has read the screen.
        const QDeadlineTimer deadline(15000);
        std::optional<RecordingSource> display;
        while (!display && !deadline.hasExpired()) {
            for (const RecordingSource& source : recorder.sources())
                if (source.kind.type == RecordingSource::Kind::Type::display && !display)
                    display = source;
            if (!display)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (!display) {
            say(QStringLiteral("ERROR no display to record"));
            return;
        }
        if (!recording.begin(display->kind, QUrl::fromLocalFile(file), recorder.take(*display)))
            say(QStringLiteral("ERROR the take did not begin"));
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // The test went away.
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, qsizetype(got));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString rest = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("begin")) {
                begin(rest.section(QLatin1Char(' '), 0, 0) == QLatin1String("1"), rest.section(QLatin1Char(' '), 1));
            } else if (command == QLatin1String("stop")) {
                recording.stop();
            } else if (command == QLatin1String("notch")) {
                QWidget* window = panel();
                const QRect frame = window ? window->geometry() : QRect();
                say(QStringLiteral("NOTCH ") + point(frame.topLeft()) + QLatin1Char(' ') + point({frame.width(), frame.height()}));
            } else if (command == QLatin1String("tool")) {
                NotchNavigation* row = navigation();
                QToolButton* button = row ? row->toolButton() : nullptr;
                say(button && button->isVisible()
                        ? QStringLiteral("TOOL ") + point(button->mapToGlobal(button->rect().center()))
                        : QStringLiteral("TOOL none"));
            } else if (command == QLatin1String("item")) {
                // The menu the button shows, as it is shown (the row's own
                // accessor would build it again).
                NotchNavigation* row = navigation();
                QMenu* menu = row && row->toolButton() ? row->toolButton()->menu() : nullptr;
                QAction* found = nullptr;
                if (menu && menu->isVisible()) {
                    for (QAction* action : menu->actions())
                        if (action->text() == rest && action->isVisible())
                            found = action;
                }
                say(found ? QStringLiteral("ITEM ") + point(menu->mapToGlobal(menu->actionGeometry(found).center()))
                          : QStringLiteral("ITEM none"));
            } else if (!command.isEmpty()) {
                say(QStringLiteral("ERROR unknown command ") + command);
            }
        }
    });

    return app.exec();
}
