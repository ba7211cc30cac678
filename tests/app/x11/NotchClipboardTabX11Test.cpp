// The notch's Clipboard tab on a real X server with openbox, used as a new
// user would: history on, a text, a picture and another text copied with
// xclip, the notch opened by hovering and the tab chosen from the notch's
// tools menu, arrows and Return in the search field, two clips marked and
// removed, pausing, the field's clear button, a clip's detail and back,
// and the history cleared only once the inline question is answered; a cap
// chosen from the options' submenu, and the history turned off and on
// again. A screen reader (AT-SPI) reads the tab's controls and
// the entries of its open menus, and the keyboard goes back to the user's
// terminal when the notch closes.

#include "app/x11/ShellOnXServer.h"
#include "clipboard/ClipboardManagerCache.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchClipboardTabX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(shell.missing(), std::string()); }

    void TearDown() override
    {
        for (QProcess* terminal : std::as_const(terminals)) {
            terminal->kill();
            terminal->waitForFinished(5000);
            delete terminal;
        }
    }

    // Puts `bytes` on the clipboard as `type`, from xclip as the owner.
    bool copy(const QByteArray& bytes, const QString& type)
    {
        const QString file = shell.homePath(QStringLiteral("copy-%1").arg(++copies));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
        out.close();
        return runXTool(shell.server, QStringLiteral("xclip"),
                        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type,
                         QStringLiteral("-i"), file})
            .has_value();
    }

    // How many clips the history has saved in the home; each capture is
    // saved a moment after it is taken in.
    int savedClips() const
    {
        ClipboardManagerCache saved(shell.homePath(QStringLiteral("data/PierLane/ClipboardHistory")));
        return int(saved.load().items.size());
    }

    // The history has taken in and saved `count` clips: the next copy comes
    // after the last one's capture ended, or it would not be seen.
    bool saves(int count)
    {
        if (waitUntil([&] { return savedClips() == count; }, 15000))
            return true;
        ADD_FAILURE() << "saved clips: " << savedClips() << ", not " << count;
        return false;
    }

    bool keys(const QStringList& names)
    {
        return runXTool(shell.server, QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names).has_value();
    }

    // The screen reader hears `text`, or the failure says what it heard.
    bool hears(const QString& text, int timeout = 15000)
    {
        if (shell.hears(text, timeout))
            return true;
        ADD_FAILURE() << "not heard: " << text.toStdString() << "\n" << shell.heard();
        return false;
    }

    static QByteArray picture()
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor(250, 200, 60));
        painter.drawEllipse(QRect(14, 6, 20, 20));
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    ScreenReadShell shell;
    QList<QProcess*> terminals;
    int copies = 0;
};

TEST_F(NotchClipboardTabX11, ANewUserBrowsesMarksRemovesAndClearsTheHistoryFromTheNotch)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true},
                              {QStringLiteral("clipboardManager.enabled"), true}}));
    // The user works in a terminal, which has the keyboard.
    const std::optional<quint32> terminal =
        openXTerm(shell.server, terminals, QStringLiteral("work"), QStringLiteral("60x8+40+300"));
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(runXTool(shell.server, QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(*terminal)}));
    ASSERT_TRUE(waitUntil([&] { return activeXWindow(shell.server) == terminal; }, 10000));

    // What is on the clipboard when the history starts is never taken in:
    // the copies come once its first look has passed.
    spinFor(3000);
    // Three copies, newest last: a text, a picture, another text.
    ASSERT_TRUE(copy("trial notes alpha", QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(saves(1));
    const QByteArray png = picture();
    ASSERT_TRUE(copy(png, QStringLiteral("image/png")));
    ASSERT_TRUE(saves(2));
    ASSERT_TRUE(copy("trial notes beta", QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(saves(3));

    // Hovering the top centre opens the notch; its tools menu has the
    // Clipboard tab (third entry).
    ASSERT_TRUE(movePointerLikeAMouse(shell.server, 512, 2));
    ASSERT_TRUE(hears(QStringLiteral("All notch tools")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("All notch tools")));
    // The open menu's entries are read, the tabs the row does not show among them.
    for (const char* entry : {"Script reader", "Write or import script…", "Clipboard", "Quick actions…"})
        EXPECT_TRUE(hears(QString::fromUtf8(entry), 5000)) << entry;
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(hears(QStringLiteral("3 clips"), 30000));

    // A screen reader reads every control of the tab, and every card by its clip.
    for (const char* name : {"Clipboard", "Pause history", "Clipboard options", "Focus clipboard search",
                             "Search clipboard history", "Filter clipboard by type", "Copy trial notes beta",
                             "Select trial notes beta", "Copy Copied image", "Select Copied image",
                             "Copy trial notes alpha", "Select all visible items", "Remove 0 selected items",
                             "View selected clip", "Open clipboard library", "Home", "Files"})
        EXPECT_TRUE(hears(QString::fromUtf8(name), 5000)) << name;
    // Its help texts are read as descriptions.
    EXPECT_TRUE(hears(QStringLiteral("↑↓ Browse results · Return to copy the highlighted clip"), 5000));
    EXPECT_TRUE(hears(QStringLiteral("Click to copy · Drag to another app"), 5000));

    // A click in the search field: the notch takes the keyboard from the
    // terminal. Down moves from the newest clip to the picture, Return copies it.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Search clipboard history")));
    ASSERT_TRUE(waitUntil([&] { return activeXWindow(shell.server) != terminal; }, 10000));
    spinFor(500);
    ASSERT_TRUE(keys({QStringLiteral("Down")}));
    spinFor(300);
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([&] { return shell.pastedAs(QStringLiteral("image/png")) == png; }, 10000));
    EXPECT_TRUE(hears(QStringLiteral("Copied Copied image")));
    // The copy back is the history's own: no fourth clip comes of it.
    spinFor(2000);
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("4 clips")));

    // Two clips marked with their round controls, then removed without a question.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Select trial notes beta")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Select Copied image")));
    ASSERT_TRUE(hears(QStringLiteral("2 selected")));
    // A marked card's control now says it unmarks.
    EXPECT_TRUE(hears(QStringLiteral("Deselect trial notes beta"), 5000));
    EXPECT_TRUE(hears(QStringLiteral("Deselect Copied image"), 5000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Remove 2 selected items")));
    ASSERT_TRUE(hears(QStringLiteral("Clip removed")));
    EXPECT_TRUE(hears(QStringLiteral("Copy trial notes alpha")));
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("Copy Copied image")));
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("Copy trial notes beta")));

    // The pause button says what it will do next.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Pause history")));
    ASSERT_TRUE(hears(QStringLiteral("Resume history")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Resume history")));
    ASSERT_TRUE(hears(QStringLiteral("Pause history")));

    // Typed text brings the field's clear button, which empties it.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Search clipboard history")));
    spinFor(500);
    ASSERT_TRUE(runXTool(shell.server, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("alpha")}));
    ASSERT_TRUE(hears(QStringLiteral("Clear search")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clear search")));
    EXPECT_TRUE(waitUntil([&] { return !shell.reader.hears(QStringLiteral("Clear search")); }, 10000));

    // The one marked clip opens in the detail, whose back button and
    // remove button are read; back returns to the cards.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Select trial notes alpha")));
    ASSERT_TRUE(hears(QStringLiteral("Deselect trial notes alpha")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("View selected clip")));
    ASSERT_TRUE(hears(QStringLiteral("Back to clips")));
    EXPECT_TRUE(hears(QStringLiteral("Remove trial notes alpha"), 5000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Back to clips")));
    ASSERT_TRUE(hears(QStringLiteral("Copy trial notes alpha")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Deselect trial notes alpha")));
    ASSERT_TRUE(hears(QStringLiteral("Select trial notes alpha")));

    // The category menu's entries are read; Escape closes the menu alone.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Filter clipboard by type")));
    for (const char* entry : {"Text", "Images", "Links", "Files"})
        EXPECT_TRUE(hears(QString::fromUtf8(entry), 5000)) << entry;
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    spinFor(800);
    ASSERT_TRUE(hears(QStringLiteral("Copy trial notes alpha")));

    // A cap chosen from the options' submenu by a click, wherever the
    // submenu opened: the notch stays open under the pointer.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clipboard options")));
    for (const char* entry : {"Keep recent clips", "Page previews", "Clear history…", "Turn off history…"})
        EXPECT_TRUE(hears(QString::fromUtf8(entry), 5000)) << entry;
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Keep recent clips")));
    ASSERT_TRUE(hears(QStringLiteral("50 clips")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("50 clips")));
    spinFor(1500);
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("50 clips")));
    EXPECT_TRUE(shell.reader.hears(QStringLiteral("Search clipboard history")));

    // Clearing asks inline first: Cancel keeps the clip.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clipboard options")));
    // The menu is open once its entries are read: Keep recent clips, Page
    // previews, Clear history…
    ASSERT_TRUE(hears(QStringLiteral("Clear history…"), 5000));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(hears(QStringLiteral("Clear clipboard history?")));
    EXPECT_TRUE(hears(QStringLiteral("All saved clips and page images will be removed from this computer.")));
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("Copy trial notes alpha")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Cancel")));
    ASSERT_TRUE(hears(QStringLiteral("Copy trial notes alpha")));

    // Asked again and confirmed, the history is empty.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clipboard options")));
    ASSERT_TRUE(hears(QStringLiteral("Clear history…"), 5000));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(hears(QStringLiteral("Clear clipboard history?")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clear history")));
    ASSERT_TRUE(hears(QStringLiteral("History cleared")));
    EXPECT_TRUE(hears(QStringLiteral("Your next copy starts here")));

    // Turned off from the menu by a click and confirmed, the welcome offers
    // to switch it on again, and its button does.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Clipboard options")));
    ASSERT_TRUE(hears(QStringLiteral("Turn off history…")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Turn off history…")));
    ASSERT_TRUE(hears(QStringLiteral("Turn off history?")));
    EXPECT_TRUE(hears(QStringLiteral("Cancel"), 5000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Turn off and clear")));
    ASSERT_TRUE(hears(QStringLiteral("Enable history")));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Enable history")));
    ASSERT_TRUE(hears(QStringLiteral("Search clipboard history")));

    // Escape in the empty search field closes the notch, and the keyboard
    // goes back to the terminal.
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Search clipboard history")));
    ASSERT_TRUE(waitUntil([&] { return activeXWindow(shell.server) != terminal; }, 10000));
    spinFor(500);
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return !shell.reader.hears(QStringLiteral("Search clipboard history")); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return activeXWindow(shell.server) == terminal; }, 10000));
}

} // namespace
