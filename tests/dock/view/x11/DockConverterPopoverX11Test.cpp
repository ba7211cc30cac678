// The dock's converter popover on a real X server with a window manager
// (Xvfb and openbox), used with the pointer and the keyboard (xdotool): a
// click on its drop well opens the source dialog and the popover stays
// (a pop-up window was closed by the toolkit as soon as the dialog was
// shown, and while open took every click and key from it); the dialog takes
// the typed path, the popover shows the chosen file, and a click outside
// closes the popover.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <optional>

using namespace pierlane::testsupport;

namespace {

bool xdotool(const XServer& server, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The words after the last line of the probe that starts with `key`.
std::optional<QList<QByteArray>> lastLine(X11WindowProbe& probe, const QByteArray& key)
{
    const QList<QByteArray> lines = probe.output().split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->startsWith(key + ' '))
            return it->mid(key.size() + 1).trimmed().split(' ');
    }
    return std::nullopt;
}

std::optional<QRect> rectangle(X11WindowProbe& probe, const QByteArray& key)
{
    const auto words = lastLine(probe, key);
    if (!words || words->size() != 4)
        return std::nullopt;
    return QRect(words->at(0).toInt(), words->at(1).toInt(), words->at(2).toInt(), words->at(3).toInt());
}

bool open(X11WindowProbe& probe)
{
    const auto words = lastLine(probe, "OPEN");
    return !words || words->value(0) == "1";
}

QStringList clickAt(const QPoint& point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x() - 2), QString::number(point.y()),
            QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
            QStringLiteral("click"), QStringLiteral("1")};
}

TEST(DockConverterPopoverX11, StaysWhileItsSourceDialogIsUsedAndGoesOnAClickOutside)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("photo.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n");
    }
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11WindowProbe probe(server, "pierlane_converter_popover_probe", {}, [](QProcessEnvironment& environment) {
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    });
    std::optional<QRect> well;
    ASSERT_TRUE(waitUntil([&] { return (well = rectangle(probe, "WELL")).has_value(); }, 20000))
        << probe.output().constData();

    ASSERT_TRUE(xdotool(server, clickAt(well->center())));
    std::optional<QRect> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = rectangle(probe, "DIALOG")).has_value(); }, 10000))
        << probe.output().constData();
    spinFor(500);
    EXPECT_TRUE(open(probe)) << "closed when its dialog opened: " << probe.output().constData();

    // The dialog takes the keys: a path typed into its name field chooses.
    ASSERT_TRUE(xdotool(server, clickAt(QPoint(dialog->center().x(), dialog->bottom() - 60))));
    ASSERT_TRUE(xdotool(server, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), picture}));
    ASSERT_TRUE(xdotool(server, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitUntil([&] { return lastLine(probe, "SOURCE").has_value(); }, 10000)) << probe.output().constData();
    EXPECT_EQ(lastLine(probe, "SOURCE").value_or(QList<QByteArray>{}).value(0), "photo.png");
    spinFor(300);
    EXPECT_TRUE(open(probe)) << probe.output().constData();

    // A click on the bare desktop, outside every window of the application.
    ASSERT_TRUE(xdotool(server, clickAt(QPoint(8, 8))));
    EXPECT_TRUE(waitUntil([&] { return !open(probe); }, 10000)) << probe.output().constData();
}

} // namespace
