// Time from exec of `pierlane` to its dock window being mapped on a real X
// server (Xvfb with openbox), with fresh per-user folders on every run.

#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Measures how long the `pierlane` program takes from launch until its dock window is viewable. A
// private Xvfb server and openbox are started on first use and then shared. Each run launches the
// program in an empty home and polls the window list that openbox keeps on the root window, over
// one xcb connection. The elapsed time goes to the benchmark by hand, so setup and shutdown are
// not counted. The program must have quit and its dock must be gone before the next run starts, or
// that run would find the old window.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
                              nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Whether a viewable top-level window of type DOCK is managed right now.
bool dockMapped(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t windowType = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockType = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // The length is counted in 32-bit units, so up to 1024 window ids are read. Without a window
    // manager keeping this list the result is empty and no dock is found.
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    bool found = false;
    if (list) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        // The value length is in bytes and each id takes four: 12 bytes mean 3 windows.
        const int count = xcb_get_property_value_length(list) / 4;
        for (int i = 0; i < count && !found; ++i) {
            xcb_get_property_reply_t* type = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, windows[i], windowType, XCB_ATOM_ATOM, 0, 16), nullptr);
            if (type) {
                const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(type));
                // A window may list several types in order of preference, so a dock type at any
                // position counts.
                for (int t = 0; t < xcb_get_property_value_length(type) / 4; ++t)
                    found = found || types[t] == dockType;
                free(type);
            }
            if (found) {
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, windows[i]), nullptr);
                // Having the type is not enough. A dock that is not viewable yet, or that vanished
                // between the two requests and gives no reply, sets this back to false and the
                // search goes on.
                found = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                free(attributes);
            }
        }
        free(list);
    }
    return found;
}

struct Display {
    QProcess xvfb;
    QProcess openbox;
    QString name;

    bool start()
    {
        xvfb.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd the server picks a free display number itself and writes it to
        // descriptor 1, its standard output, once it is ready for clients. That output therefore
        // serves as both the readiness signal and the number.
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                           QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x900x24"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        xvfb.setStandardErrorFile(QProcess::nullDevice());
        xvfb.start();
        if (!xvfb.waitForStarted(10000) || !xvfb.waitForReadyRead(15000))
            return false;
        bool ok = false;
        const int number = xvfb.readAllStandardOutput().trimmed().toInt(&ok);
        if (!ok)
            return false;
        // Output of "99" and a newline is trimmed, parsed to 99 and becomes ":99".
        name = QStringLiteral(":%1").arg(number);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name);
        openbox.setProcessEnvironment(environment);
        openbox.setStandardOutputFile(QProcess::nullDevice());
        openbox.setStandardErrorFile(QProcess::nullDevice());
        openbox.start(QStringLiteral("openbox"), {});
        openbox.waitForStarted(10000);
        QThread::msleep(500); // openbox takes the screen
        return true;
    }

    // The window manager goes first because it is a client of the server. This also runs after a
    // failed start, when either process may not be running.
    ~Display()
    {
        openbox.kill();
        openbox.waitForFinished(5000);
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
};

Display* sharedDisplay()
{
    // Built once, on the first call. A failed start is remembered as null, so later calls return
    // null without trying again.
    static std::unique_ptr<Display> display = [] {
        auto started = std::make_unique<Display>();
        if (!started->start())
            started.reset();
        return started;
    }();
    return display.get();
}

void BM_ExecToDockMapped(benchmark::State& state)
{
    Display* display = sharedDisplay();
    if (!display) {
        state.SkipWithError("no X server");
        return;
    }
    xcb_connection_t* connection = xcb_connect(display->name.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(connection)) {
        state.SkipWithError("cannot reach the X server");
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    for (auto _ : state) {
        // Declared before the child process, so the folder is removed only after the child object
        // is gone.
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display->name);
        // Keeps the program on X11 even when the benchmark is run from a Wayland session, since
        // only X windows are looked for.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(variable), home.path() + QLatin1Char('/') + QLatin1String(variable));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        // Started before the launch, so creating the process is part of the measured time.
        timer.start();
        child.start(pierlane::testsupport::buildPath("pierlane"), {});
        bool mapped = false;
        while (!mapped && timer.elapsed() < 20000 && child.state() != QProcess::NotRunning) {
            mapped = dockMapped(connection, root);
            // The pause between polls bounds the precision: a result can be late by about 2 ms
            // plus the time of the X requests.
            if (!mapped)
                QThread::usleep(2000);
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!mapped) {
            state.SkipWithError("the dock window never appeared");
            child.kill();
            child.waitForFinished(5000);
            break;
        }
        state.SetIterationTime(seconds);
        // The ordered quit; the next run starts from a clean screen.
        ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
        if (!child.waitForFinished(15000)) {
            child.kill();
            child.waitForFinished(5000);
        }
        // Waits for the old dock to leave the list.
        while (dockMapped(connection, root))
            QThread::usleep(2000);
    }
    xcb_disconnect(connection);
}
// Manual time makes the benchmark use the seconds set in each run, and the fixed count keeps it to
// five launches.
BENCHMARK(BM_ExecToDockMapped)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
