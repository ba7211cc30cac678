// The dock's converter popover on a real X server with a window manager
// (Xvfb and openbox), used with the pointer and the keyboard (xdotool): a
// click on its drop well opens the source dialog and the popover stays
// (a pop-up window was closed by the toolkit as soon as the dialog was
// shown, and while open took every click and key from it); the dialog takes
// the typed path, the popover shows the chosen file, and a click outside
// closes the popover.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <optional>

using namespace pierlane::testsupport;

namespace {

bool open(X11WindowProbe& probe)
{
    const auto words = probe.lastLine("OPEN");
    return !words || words->value(0) == "1";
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
    ASSERT_TRUE(waitUntil([&] { return (well = probe.rectangle("WELL")).has_value(); }, 20000))
        << probe.output().constData();

    ASSERT_TRUE(runXdotool(server, clickAt(well->center())));
    std::optional<QRect> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = probe.rectangle("DIALOG")).has_value(); }, 10000))
        << probe.output().constData();
    spinFor(500);
    EXPECT_TRUE(open(probe)) << "closed when its dialog opened: " << probe.output().constData();

    // The dialog takes the keys: a path typed into its name field chooses.
    ASSERT_TRUE(runXdotool(server, clickAt(QPoint(dialog->center().x(), dialog->bottom() - 60))));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), picture}));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitUntil([&] { return probe.lastLine("SOURCE").has_value(); }, 10000)) << probe.output().constData();
    EXPECT_EQ(probe.lastLine("SOURCE").value_or(QList<QByteArray>{}).value(0), "photo.png");
    spinFor(300);
    EXPECT_TRUE(open(probe)) << probe.output().constData();

    // A click on the bare desktop, outside every window of the application.
    ASSERT_TRUE(runXdotool(server, clickAt(QPoint(8, 8))));
    EXPECT_TRUE(waitUntil([&] { return !open(probe); }, 10000)) << probe.output().constData();
}

} // namespace
