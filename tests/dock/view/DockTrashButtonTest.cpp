// The dock's trash slot against a real utility kit reading Trash folders the
// test made under its own temporary folder: its size, what it shows for each
// reading, its menu, a failed emptying, its hover scale and its registration
// as a visible trash surface.

#include "dock/apps/DockTrashButton.h"
#include "platform/SystemAppearance.h"
#include "widgets/utility/UtilityKit.h"
#include "support/TestEnvironment.h"
#include "support/TrashFolders.h"
#include "widgets/utility/FakeProgram.h"

#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::makeTrash;
using pierlane::testsupport::readText;
using pierlane::testsupport::writeFakeProgram;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::writeFile;

namespace {

// Three poll intervals leave room for a reading that only arrives with a later poll.
constexpr int kWaitMs = UtilityKit::trashPollIntervalMs * 3;

// A kit on a shown dock that reads only the given Trash folders, records
// the URLs it is asked to open and shows the Trash through stand-ins for gio
// and xdg-open that note their arguments.
struct LiveKit {
    MemorySystemAppearance appearance;
    UtilityKit kit;
    // Stays empty when the Trash is shown through the programs, which the click test relies on.
    std::vector<QUrl> opened;
    QTemporaryDir programs;

    explicit LiveKit(const QStringList& folders)
    {
        // The folders, the URL opener and the programs are replaced before the kit becomes active,
        // so an active kit never works with the user's own Trash folders.
        point(folders);
        kit.urlOpener = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        openers(0, 0);
        kit.setActive(true);
        kit.setSurfaceVisible(true);
    }
    // The stand-ins end with these statuses.
    void openers(int gio, int opener)
    {
        // Both scripts append to this one log, so the order of its lines is the order of the
        // calls, and lines from earlier openings stay.
        const QString log = calls();
        kit.programs.gio = writeFakeProgram(programs.path(), QStringLiteral("gio"),
                                            QStringLiteral("echo \"gio $*\" >> '%1'\nexit %2").arg(log).arg(gio));
        kit.programs.opener = writeFakeProgram(programs.path(), QStringLiteral("xdg-open"),
                                               QStringLiteral("echo \"xdg-open $*\" >> '%1'\nexit %2").arg(log).arg(opener));
    }
    QString calls() const { return programs.filePath(QStringLiteral("calls")); }
    // Each echo ends with a newline; skipping empty parts drops the piece after the last one, so
    // one call gives one entry.
    QStringList called() const { return readText(calls()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    void point(const QStringList& folders)
    {
        // The list is captured by value because the reader is called long after the argument is
        // gone.
        kit.trashFoldersReader = [folders](const QString&) { return folders; };
    }
};

// The desktop's icon theme for pictures of the icon.
struct AdwaitaIcons {
    // The initialiser runs before the constructor body, so it saves the name before it is
    // replaced. The fallback theme is global to the process and has to be restored for later
    // tests.
    QString previous = QIcon::fallbackThemeName();
    AdwaitaIcons() { QIcon::setFallbackThemeName(QStringLiteral("Adwaita")); }
    ~AdwaitaIcons() { QIcon::setFallbackThemeName(previous); }
};

// Returns the first item whose text matches exactly, or null if there is none. Callers trigger the
// result directly, so the text must be one the menu has.
QAction* action(QMenu& menu, const QString& text)
{
    for (QAction* item : menu.actions()) {
        if (item->text() == text)
            return item;
    }
    return nullptr;
}

// Delivers the event directly, without moving a pointer. sendEvent returns only after handling and
// takes no ownership, so the events can live on the stack.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace

TEST(DockTrashButtonTest, frameAndBadgeFollowTheIconSize)
{
    struct Case {
        double iconSize;
        QSizeF frame;
        double badge;
    };
    // The frame is the icon size plus 10 by plus 6, with a width of at least 34: 20 would give 30
    // and is raised to 34. The badge is 0.32 of the icon size but at least 11. 34.375 is the
    // turning point, since 34.375 * 0.32 is exactly 11, while 40 gives 12.8.
    const std::vector<Case> cases {
        {20, {34, 26}, 11},
        {24, {34, 30}, 11},
        {34.375, {44.375, 40.375}, 11},
        {40, {50, 46}, 12.8},
        {50, {60, 56}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconSize);
        EXPECT_EQ(DockTrashButton::frameSize(c.iconSize), c.frame);
        EXPECT_DOUBLE_EQ(DockTrashButton::badgeSize(c.iconSize), c.badge);
    }
    MemorySystemAppearance appearance;
    UtilityKit kit;
    EXPECT_EQ(DockTrashButton(appearance, &kit, 40).sizeHint(), QSize(50, 46));
    EXPECT_EQ(DockTrashButton(appearance, &kit, 20).sizeHint(), QSize(34, 26));
}

TEST(DockTrashButtonTest, showsWhatTheKitLastRead)
{
    // Has to outlive the grabs below, so that both pictures take their icons from the same theme.
    AdwaitaIcons icons;
    QTemporaryDir root;
    const QString empty = makeTrash(root.path(), "empty", 0);
    const QString three = makeTrash(root.path(), "three", 3);
    const QString two = makeTrash(root.path(), "two", 2);
    // The link leads to a proper Trash of 5 items, so it is being a link that makes the location
    // unreadable. Its items must not be counted: together with the folder of two the reading is
    // "at least 2", not 7.
    ASSERT_TRUE(QFile::link(makeTrash(root.path(), "elsewhere", 5), root.path() + "/link"));
    const QString unreadable = root.path() + "/link";

    struct Case {
        const char* name;
        QStringList folders;
        UtilityTrashSnapshot reading;
        bool full;
        bool badge;
        QString text;
    };
    // One readable location is enough for a count, and the badge marks that another is missing.
    // With no readable location the state is unavailable, which must not pass for empty.
    const std::vector<Case> cases {
        {"empty", {empty}, UtilityTrashSnapshot::empty(), false, false, QStringLiteral("Trash empty")},
        {"full and complete", {empty, three}, UtilityTrashSnapshot::full(3, true), true, false,
         QStringLiteral("Trash \u00b7 3 items")},
        {"full, a location unreadable", {two, unreadable}, UtilityTrashSnapshot::full(2, false), true, true,
         QStringLiteral("Trash \u00b7 at least 2 items; some locations unavailable")},
        {"unavailable", {unreadable}, UtilityTrashSnapshot::unavailable(), false, true,
         QStringLiteral("Trash status unavailable")},
    };
    QImage emptyPicture;
    QImage fullPicture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveKit live(c.folders);
        DockTrashButton button(live.appearance, &live.kit, 40);
        button.resize(button.sizeHint());
        button.show();
        // Readings arrive asynchronously, so the button is checked only once the kit holds the
        // expected one.
        ASSERT_TRUE(waitUntil([&] { return live.kit.trashSnapshot() == c.reading; }, kWaitMs))
            << live.kit.trashSnapshot().help().toStdString();
        EXPECT_EQ(button.showsFullIcon(), c.full);
        EXPECT_EQ(button.showsBadge(), c.badge);
        EXPECT_EQ(button.toolTip(), c.text);
        EXPECT_EQ(button.accessibleDescription(), c.text);
        EXPECT_EQ(button.accessibleName(), QStringLiteral("Trash"));
        EXPECT_EQ(button.objectName(), QStringLiteral("dock-trash"));
        // Pictures are taken only from the two readings without a badge, so a difference between
        // them comes from the icon.
        if (c.reading == UtilityTrashSnapshot::empty())
            emptyPicture = button.grab().toImage();
        if (c.reading == UtilityTrashSnapshot::full(3, true))
            fullPicture = button.grab().toImage();
    }
    // The full Trash looks different from the empty one.
    ASSERT_FALSE(emptyPicture.isNull());
    EXPECT_NE(emptyPicture, fullPicture);
    EXPECT_FALSE(DockTrashIcon::image(true).isNull());
    EXPECT_FALSE(DockTrashIcon::image(false).isNull());
}

TEST(DockTrashButtonTest, clickAndMenuOpenAndEmptyTheTrash)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 3);
    writeFile(root.path() + "/outside/keep.txt");
    // The link counts as an item of its own: 3 made items and 1 link give the 4 awaited below.
    ASSERT_TRUE(QFile::link(root.path() + "/outside", trash + "/files/link"));
    LiveKit live({trash});
    DockTrashButton button(live.appearance, &live.kit, 32);
    button.show();
    ASSERT_TRUE(waitUntil([&] { return live.kit.trashCount() == 4; }, kWaitMs));
    ASSERT_TRUE(button.showsFullIcon());

    button.click();
    // The opening ends asynchronously; reading the log earlier could miss the call.
    ASSERT_TRUE(waitUntil([&] { return !live.kit.trashOpening(); }));
    // gio succeeded, so xdg-open is not tried.
    EXPECT_EQ(live.called(), QStringList {QStringLiteral("gio open trash:///")});

    // The caller owns the menu, and its actions are valid only as long as it lives.
    const std::unique_ptr<QMenu> menu = button.makeContextMenu();
    QStringList texts;
    for (QAction* item : menu->actions())
        texts << item->text();
    EXPECT_EQ(texts, (QStringList {QStringLiteral("Open Trash"), QStringLiteral("Empty Trash")}));

    // Takes the same route as the click, so the log now holds the same line twice.
    action(*menu, QStringLiteral("Open Trash"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !live.kit.trashOpening(); }));
    EXPECT_EQ(live.called(), (QStringList {QStringLiteral("gio open trash:///"), QStringLiteral("gio open trash:///")}));
    EXPECT_TRUE(live.opened.empty());

    action(*menu, QStringLiteral("Empty Trash"))->trigger();
    // The running state is set within the trigger itself, before the emptying has finished.
    EXPECT_TRUE(live.kit.cleanupRunning());
    ASSERT_TRUE(waitUntil([&] { return live.kit.trashSnapshot() == UtilityTrashSnapshot::empty(); }, kWaitMs));
    EXPECT_EQ(live.kit.trashStatus(), QStringLiteral("Emptied 4"));
    EXPECT_FALSE(button.showsFullIcon());
    EXPECT_FALSE(button.showsBadge());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Trash empty"));
    // The link went as a link; what it pointed at stays.
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/outside/keep.txt"));
}

TEST(DockTrashButtonTest, aTrashThatCouldNotBeShownSaysWhy)
{
    QTemporaryDir root;
    const QString trash = makeTrash(root.path(), "Trash", 1);
    // The fallback names the files folder under XDG_DATA_HOME, not the folder the kit reads.
    // Setting the variable makes that path predictable and keeps it inside the temporary folder.
    const testsupport::ScopedEnvironment data("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    LiveKit live({trash});
    // Both programs must fail for a reason to appear: gio is tried first, and xdg-open only after
    // it ends with a non-zero status.
    live.openers(1, 4);
    DockTrashButton button(live.appearance, &live.kit, 32);
    button.show();
    ASSERT_TRUE(waitUntil([&] { return live.kit.trashCount() == 1; }, kWaitMs));
    button.click();
    ASSERT_TRUE(waitUntil([&] { return !live.kit.trashOpening(); }));
    const QString files = root.filePath(QStringLiteral("data/Trash/files"));
    EXPECT_EQ(live.called(), (QStringList {QStringLiteral("gio open trash:///"), QStringLiteral("xdg-open ") + files}));
    // The usual text keeps the first line, and the reason follows on a second.
    const QString why = QStringLiteral("Trash \u00b7 1 items\nCould not open the Trash: the file manager did not open ")
        + files + QStringLiteral(".");
    EXPECT_EQ(button.toolTip(), why);
    EXPECT_EQ(button.accessibleDescription(), why);

    // Shown the next time: the reason goes.
    live.openers(0, 0);
    button.click();
    ASSERT_TRUE(waitUntil([&] { return !live.kit.trashOpening(); }));
    // A successful opening clears the reason although the Trash still holds the same item.
    EXPECT_EQ(button.toolTip(), QStringLiteral("Trash \u00b7 1 items"));
}

TEST(DockTrashButtonTest, aFailedEmptyingIsShown)
{
    QTemporaryDir root;
    const QString first = makeTrash(root.path(), "first", 1);
    const QString second = makeTrash(root.path(), "second", 1);
    ASSERT_TRUE(QFile::link(makeTrash(root.path(), "elsewhere", 2), root.path() + "/link"));

    struct Case {
        const char* name;
        QStringList folders;
        // Null keeps the kit's own emptying; otherwise this replaces it and gives the outcome for
        // a folder.
        std::function<CleanupOutcome(const QString&)> emptier;
        QString text;
    };
    const std::vector<Case> cases {
        // The linked location is refused: its items stay, the rest goes.
        {"an unreadable location", {first, root.path() + "/link"}, nullptr,
         QStringLiteral("Trash status unavailable\nEmptied 1 \u00b7 some locations unreadable")},
        // Nothing could be removed while the Trash itself reads fine.
        {"an item that stays", {second},
         [](const QString&) { return CleanupOutcome {CleanupOutcome::Folder::ok, 0, 1}; },
         QStringLiteral("Trash \u00b7 1 items\nEmptied 0 \u00b7 1 failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveKit live(c.folders);
        if (c.emptier)
            live.kit.trashFolderEmptier = c.emptier;
        DockTrashButton button(live.appearance, &live.kit, 32);
        button.show();
        // Only the kind is compared, because the first case reads as incomplete and the second as
        // complete.
        ASSERT_TRUE(waitUntil([&] { return live.kit.trashSnapshot().kind == UtilityTrashSnapshot::Kind::full; }, kWaitMs));
        // The temporary menu lives until the end of this statement, long enough for the trigger;
        // the emptying goes on without it.
        action(*button.makeContextMenu(), QStringLiteral("Empty Trash"))->trigger();
        // The text joins the reading and the cleanup result, so the wait is for both to have
        // arrived.
        ASSERT_TRUE(waitUntil([&] { return button.toolTip() == c.text; }, kWaitMs)) << button.toolTip().toStdString();
        // In the second case the reading is complete, so the badge comes from the failed emptying
        // alone.
        EXPECT_TRUE(button.showsBadge());
        EXPECT_EQ(button.accessibleDescription(), c.text);
    }
    // Emptying must not reach through the refused link into the folder it points at.
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/elsewhere/files/item0"));
}

TEST(DockTrashButtonTest, registersAsATrashSurfaceOnlyWhileShownLiveAndEnabled)
{
    // No folders are needed, as only registration and polling are checked.
    LiveKit live({});
    QWidget host;
    // The host owns the button, but the test deletes it itself at the end; a deleted child leaves
    // its parent, so it is not freed twice.
    auto* button = new DockTrashButton(live.appearance, &live.kit, 32, &host);
    const QUuid id = button->surfaceID();
    EXPECT_FALSE(live.kit.trashPolling()) << "not shown yet";

    host.show();
    EXPECT_EQ(live.kit.trashSurfaces(), QSet<QUuid> {id});
    EXPECT_TRUE(live.kit.trashPolling());

    struct Step {
        const char* name;
        std::function<void()> change;
        bool polling;
    };
    // The steps build on each other: every switch off is undone by the next step, so each
    // condition is tested with the others on. Disabling or hiding the host reaches the button as
    // its child.
    const std::vector<Step> steps {
        {"the dock hides its content", [&] { button->setLive(false); }, false},
        {"live again", [&] { button->setLive(true); }, true},
        {"disabled", [&] { host.setEnabled(false); }, false},
        {"enabled", [&] { host.setEnabled(true); }, true},
        {"the host hides", [&] { host.hide(); }, false},
        {"the host shows", [&] { host.show(); }, true},
        {"the button hides", [&] { button->hide(); }, false},
        {"the button shows", [&] { button->show(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(live.kit.trashPolling(), step.polling);
        // Always under the same identity.
        EXPECT_EQ(live.kit.trashSurfaces(), step.polling ? QSet<QUuid> {id} : QSet<QUuid> {});
    }

    // Removed from the strip while everything is on.
    delete button;
    // The last step left the button shown, live and enabled, so its destruction has to withdraw
    // the registration; an identity left behind would stay listed as a visible surface.
    EXPECT_TRUE(live.kit.trashSurfaces().isEmpty());
    EXPECT_FALSE(live.kit.trashPolling());
}

TEST(DockTrashButtonTest, hoverScalesWithASpringOrAtOnceWithReduceMotion)
{
    MemorySystemAppearance appearance;
    UtilityKit kit;

    {
        DockTrashButton button(appearance, &kit, 32);
        button.show();
        hover(&button, true);
        EXPECT_TRUE(button.hovering());
        // Checked straight after the event, before the animation has had time to reach its target
        // of 1.08.
        EXPECT_LT(button.currentScale(), 1.08) << "animates";
        // The spring approaches its target gradually, hence the tolerance of 0.001 instead of an
        // exact match.
        EXPECT_TRUE(waitUntil([&] { return std::abs(button.currentScale() - 1.08) < 0.001; }));
        hover(&button, false);
        EXPECT_FALSE(button.hovering());
        EXPECT_TRUE(waitUntil([&] { return std::abs(button.currentScale() - 1.0) < 0.001; }));
    }
    {
        AppearanceSettings settings;
        settings.reduceMotion = true;
        // Set before the button is built, so the button has to pick up reduced motion at
        // construction.
        appearance.set(settings);
        DockTrashButton button(appearance, &kit, 32);
        button.show();
        EXPECT_TRUE(button.reduceMotion());
        hover(&button, true);
        // No waiting here: with reduced motion the scale must hold its final value as soon as the
        // event has been handled.
        EXPECT_DOUBLE_EQ(button.currentScale(), 1.08);
        hover(&button, false);
        EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    }
}
