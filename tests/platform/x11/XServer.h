#pragma once

// A private X server for tests: Xvfb on a free display number, with openbox
// as the window manager unless asked for fluxbox or to start bare (the
// manager can then be started later). Both stop when the object goes.

#include "platform/SessionBusAddress.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane::testsupport {

class XServer {
public:
    enum class WindowManager { openbox, fluxbox, none };

    // `screens`: one X screen of each size ("1024x768x24"), side by side.
    // `serverArguments`: more of Xvfb's options ("-extension", "Composite").
    explicit XServer(WindowManager manager = WindowManager::openbox,
                     const QStringList& screens = {QStringLiteral("1024x768x24")},
                     const QStringList& serverArguments = {})
    {
        QStringList common{QStringLiteral("-noreset")};
        common << serverArguments;
        for (qsizetype i = 0; i < screens.size(); ++i)
            common << QStringLiteral("-screen") << QString::number(i) << screens.at(i);
        common << QStringLiteral("-nolisten") << QStringLiteral("tcp");
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        // PIERLANE_TEST_DISPLAYS="220-229" keeps the servers on those display
        // numbers, for machines where several people's tests share one set.
        const QStringList range = qEnvironmentVariable("PIERLANE_TEST_DISPLAYS").split(QLatin1Char('-'));
        int number = -1;
        if (range.size() == 2) {
            for (int candidate = range[0].toInt(); candidate <= range[1].toInt() && number < 0; ++candidate) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(candidate)))
                    continue;
                // With a display given, -displayfd still writes its number
                // once the server listens; a server that lost the display to
                // another one started at the same moment exits instead.
                m_xvfb.setArguments(QStringList{QStringLiteral(":%1").arg(candidate), QStringLiteral("-displayfd"),
                                                QStringLiteral("1")}
                                    + common);
                m_xvfb.start();
                if (!m_xvfb.waitForStarted(10000))
                    return;
                QByteArray output;
                waitUntil([&] {
                    output += m_xvfb.readAllStandardOutput();
                    return output.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
                }, 15000);
                if (m_xvfb.state() == QProcess::Running && output.trimmed().toInt() == candidate) {
                    number = candidate;
                } else if (m_xvfb.state() != QProcess::NotRunning) {
                    m_xvfb.kill();
                    m_xvfb.waitForFinished(5000);
                }
            }
            if (number < 0)
                return;
        } else {
            // -displayfd picks a free display number and writes it to stdout.
            // -noreset: by default the server resets when its last client leaves
            // and refuses connections meanwhile, which short connections hit.
            m_xvfb.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + common);
            m_xvfb.start();
            if (!m_xvfb.waitForStarted(10000))
                return;
            QByteArray output;
            waitUntil([&] {
                output += m_xvfb.readAllStandardOutput();
                return output.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
            }, 15000);
            bool ok = false;
            number = output.trimmed().toInt(&ok);
            if (!ok)
                return;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (!waitUntil([&] { return QFileInfo::exists(socket); }, 10000))
                return;
        }
        m_display = QStringLiteral(":%1").arg(number);
        if (manager != WindowManager::none)
            startWindowManager(manager);
    }

    // Starts `manager` (openbox or fluxbox) on the display and waits until
    // it announces itself. True once it has.
    bool startWindowManager(WindowManager manager = WindowManager::openbox)
    {
        if (m_display.isEmpty() || manager == WindowManager::none || m_openbox.state() != QProcess::NotRunning)
            return false;
        QProcessEnvironment managerEnvironment = environment();
        if (manager == WindowManager::fluxbox) {
            // fluxbox writes its settings into ~/.fluxbox when it first
            // starts: a home of the server's own keeps them from the user's.
            if (!m_managerHome.isValid())
                return false;
            managerEnvironment.insert(QStringLiteral("HOME"), m_managerHome.path());
        }
        m_openbox.setProgram(manager == WindowManager::fluxbox ? QStringLiteral("fluxbox") : QStringLiteral("openbox"));
        m_openbox.setProcessEnvironment(managerEnvironment);
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        m_openbox.setStandardErrorFile(QProcess::nullDevice());
        m_openbox.start();
        if (!m_openbox.waitForStarted(10000))
            return false;
        // A window mapped while the manager is still taking the screen can
        // be lost between the two; clients start once it announces itself
        // and serves requests.
        return waitUntil([this] {
            QProcess xprop;
            xprop.setProcessEnvironment(environment());
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id"))
                || m_openbox.state() == QProcess::NotRunning;
        }, 15000) && m_openbox.state() == QProcess::Running && waitUntilManagerServes()
            && m_openbox.state() == QProcess::Running;
    }

    // Ends the window manager the way a session ending would (SIGTERM).
    void stopWindowManager()
    {
        if (m_openbox.state() == QProcess::NotRunning)
            return;
        m_openbox.terminate();
        if (!m_openbox.waitForFinished(5000)) {
            m_openbox.kill();
            m_openbox.waitForFinished(5000);
        }
    }

    ~XServer()
    {
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    QString display() const { return m_display; }
    // The Xvfb process's id (0 when it is not running).
    qint64 processId() const { return m_xvfb.processId(); }
    bool windowManagerRunning() const { return m_openbox.state() == QProcess::Running; }

    // This process's environment on the server's display, without a session
    // bus: a program started with it neither reaches the bus of whoever runs
    // the tests nor has its D-Bus library start one on the display (which
    // would outlive the test). A test that wants a bus names its own.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QString::fromLatin1(SessionBusAddress::variable), QString::fromLatin1(SessionBusAddress::noBus));
        return env;
    }

    // Runs an X client program (xdotool, xprop, xwininfo ...) on the
    // display; true when it exits with 0. `output` receives its standard
    // output.
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        const bool ok = process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        if (output)
            *output = process.readAllStandardOutput();
        return ok;
    }

    // xdotool with `arguments` ("key", "ctrl+shift+1"), as input from a
    // separate client would come.
    bool xdotool(const QStringList& arguments) const { return run(QStringLiteral("xdotool"), arguments); }

    bool setDesktop(int desktop) const
    {
        return xdotool({QStringLiteral("set_desktop"), QString::number(desktop)});
    }

private:
    // openbox announces itself on the root window early in its start, well
    // before its event loop runs. A request that reaches it in between (a
    // client's map or configure) can be left in its queue until some later
    // event wakes it, and the client's window stays unmapped meanwhile,
    // however long that is. The manager serves clients once it has carried
    // out a request of ours: the resize of an unmapped window of our own,
    // which it passes on to the server as asked since it does not manage
    // the window. Each try sends a new request, whose arrival also wakes a
    // manager that is holding the earlier ones.
    bool waitUntilManagerServes() const
    {
        xcb_connection_t* connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        bool served = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            const xcb_window_t window = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
            const auto width = [&] {
                xcb_get_geometry_reply_t* geometry =
                    xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
                const int result = geometry ? geometry->width : 0;
                std::free(geometry);
                return result;
            };
            const auto resize = [&](uint32_t to) {
                xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH, &to);
            };
            constexpr uint32_t tried = 2;
            constexpr uint32_t last = 3;
            served = waitUntil([&] {
                resize(tried);
                return width() == int(tried) || m_openbox.state() == QProcess::NotRunning;
            }, 15000);
            // The manager may still hold some of the tries. It carries them
            // out in order, so once a last, different size has come through,
            // none is left: the window's id, free again once this connection
            // closes, goes to another client's window, which a try left
            // behind would resize.
            resize(last);
            served = served && waitUntil([&] {
                return width() == int(last) || m_openbox.state() == QProcess::NotRunning;
            }, 15000);
            xcb_destroy_window(connection, window);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
        return served;
    }

    QProcess m_xvfb;
    // The window manager, openbox or fluxbox.
    QProcess m_openbox;
    QTemporaryDir m_managerHome;
    QString m_display;
};

} // namespace pierlane::testsupport
