// The window list popover, drawn offscreen over windows held in memory.
#include "dock/apps/AppWindowsPopover.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryAppWindowAccess.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using Window = MemoryAppWindowAccess::Window;

namespace {

// The fixture uses this number as the app's id and popoverWindows uses it as each window's pid,
// which ties the windows to the app whose list is drawn.
constexpr qint32 popoverAppPid = 515;

// Ids count from 10 and titles from 1, so popoverWindows(2) gives window 10 "Report 1" and window
// 11 "Report 2". The click test names windows by these ids, so a new starting number has to be
// changed there too. A count of zero gives an empty list.
QList<Window> popoverWindows(int count)
{
    QList<Window> windows;
    for (int i = 0; i < count; ++i) {
        Window w;
        w.id = quint32(10 + i);
        w.pid = popoverAppPid;
        w.title = QStringLiteral("Report %1").arg(i + 1);
        windows.append(w);
    }
    return windows;
}

// The popover is declared last and so destroyed first, while the notifications, the handoff and
// the counters it was given references to still exist. Its callbacks capture this, so a fixture
// has to stay where it was built.
struct PopoverFixture {
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    std::shared_ptr<MemoryAppWindowAccess> access = std::make_shared<MemoryAppWindowAccess>();
    // Raised by the callback handed to the popover. The callback only counts and hides nothing, so
    // a test can go on clicking after a close was asked for.
    int closes = 0;
    // A growing count, not a flag, so that show() can tell a new listing's end from that of an
    // earlier one.
    int listingsEnded = 0;
    std::unique_ptr<AppWindowsPopover> popover;

    explicit PopoverFixture(const QList<Window>& windows)
    {
        access->setWindows(windows);
        RunningDockApp app;
        app.id = popoverAppPid;
        app.name = QStringLiteral("Text Editor");
        app.path = QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop");
        app.running = true;
        // The popover gets the same access object the fixture keeps, so a test can change windows,
        // trust or failures behind a popover that already exists.
        popover = std::make_unique<AppWindowsPopover>(app, handoff, notifications, [this] { ++closes; }, access);
        // The signal comes for both the start and the end of loading, and only the end is counted.
        // The popover is the context object, so the connection goes away with it.
        QObject::connect(popover->service(), &AppWindowService::loadingChanged, popover.get(), [this] {
            if (!popover->service()->loading())
                ++listingsEnded;
        });
    }

    // This body runs before any member is destroyed. A test that returns early from a failed
    // ASSERT while listings are held therefore still releases them before the popover is torn
    // down.
    ~PopoverFixture() { access->holdListings(false); }

    // Shows the popover and waits for the first listing to end.
    bool show()
    {
        // Read before the popover is shown. Read afterwards, it could already include a listing
        // that ended inside show(), and the wait would then run out.
        const int before = listingsEnded;
        popover->show();
        return waitUntil([&] { return listingsEnded > before; });
    }

    // Visibility is judged relative to the popover, so rows are not left out merely because the
    // popover itself is hidden or because they are scrolled out of view. Only rows hidden within
    // it are skipped.
    QList<QWidget*> rows() const
    {
        QList<QWidget*> visible;
        for (QWidget* row : popover->findChildren<QWidget*>(QStringLiteral("windowRow"))) {
            if (row->isVisibleTo(popover.get()))
                visible.append(row);
        }
        return visible;
    }

    // The search covers the whole popover unless a row is passed. Button names repeat in each row,
    // so a row is needed to reach a particular window's button.
    template <typename T> T* child(const QString& name, QWidget* in = nullptr) const
    {
        return (in ? in : popover.get())->findChild<T*>(name);
    }

    bool shown(const QString& name) const { return child<QWidget>(name)->isVisibleTo(popover.get()); }
};

TEST(AppWindowsPopover, ShowsOneRowPerWindowWithItsButtons)
{
    QList<Window> windows = popoverWindows(3);
    // The three windows differ on purpose: the first is plain, the second minimized, and the third
    // can be neither closed nor minimized.
    windows[1].minimized = true;
    windows[2].closeEnabled = false;
    windows[2].minimizeSettable = false;
    PopoverFixture f(windows);
    ASSERT_TRUE(f.show());

    EXPECT_EQ(f.popover->width(), 340);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("appName"))->text(), QStringLiteral("Text Editor"));
    // The cache always gives an icon, generic when the entry has none.
    EXPECT_FALSE(f.child<QLabel>(QStringLiteral("appIcon"))->pixmap().isNull());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("appIcon"))->size(), QSize(20, 20));
    EXPECT_EQ(f.child<QToolButton>(QStringLiteral("refreshWindows"))->toolTip(), QStringLiteral("Refresh windows"));
    EXPECT_TRUE(f.child<QToolButton>(QStringLiteral("refreshWindows"))->isEnabled());
    EXPECT_FALSE(f.shown(QStringLiteral("loadingRow")));
    EXPECT_FALSE(f.shown(QStringLiteral("message")));
    EXPECT_FALSE(f.shown(QStringLiteral("permissionBlock")));
    ASSERT_TRUE(f.shown(QStringLiteral("windowList")));
    EXPECT_EQ(f.child<QScrollArea>(QStringLiteral("windowList"))->height(), 3 * AppWindowsPopover::rowPitch);

    const QList<QWidget*> rows = f.rows();
    // Fatal on a mismatch, because the loop and the pixel check below index into the rows.
    ASSERT_EQ(rows.size(), 3);
    struct Expected {
        QString title;
        QString focusSymbol;
        QString minimizeSymbol;
        QString minimizeTip;
        bool canMinimize;
        bool canClose;
    };
    // The entries follow row order. A minimized window turns its minimize button into a restore
    // button with another symbol, while a window that cannot be minimized keeps the usual symbol
    // and tip and only has the button disabled.
    const std::vector<Expected> expected = {
        {QStringLiteral("Report 1"), QStringLiteral("macwindow"), QStringLiteral("minus"),
         QStringLiteral("Minimize window"), true, true},
        {QStringLiteral("Report 2"), QStringLiteral("minus.rectangle"), QStringLiteral("arrow.up.right"),
         QStringLiteral("Restore window"), true, true},
        {QStringLiteral("Report 3"), QStringLiteral("macwindow"), QStringLiteral("minus"),
         QStringLiteral("Minimize window"), false, false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* focus = f.child<QAbstractButton>(QStringLiteral("focusWindow"), rows[i]);
        auto* minimize = f.child<QToolButton>(QStringLiteral("minimizeWindow"), rows[i]);
        auto* close = f.child<QToolButton>(QStringLiteral("closeWindow"), rows[i]);
        ASSERT_TRUE(focus && minimize && close);
        EXPECT_EQ(focus->text(), expected[size_t(i)].title);
        EXPECT_EQ(focus->toolTip(), QStringLiteral("Show ") + expected[size_t(i)].title);
        EXPECT_EQ(focus->accessibleName(), expected[size_t(i)].title);
        EXPECT_EQ(focus->property("symbol").toString(), expected[size_t(i)].focusSymbol);
        EXPECT_EQ(minimize->property("symbol").toString(), expected[size_t(i)].minimizeSymbol);
        EXPECT_EQ(minimize->toolTip(), expected[size_t(i)].minimizeTip);
        EXPECT_EQ(minimize->isEnabled(), expected[size_t(i)].canMinimize);
        EXPECT_EQ(close->toolTip(), QStringLiteral("Close window"));
        EXPECT_EQ(close->isEnabled(), expected[size_t(i)].canClose);
        // Icon-only buttons are described by their tooltips alone.
        EXPECT_TRUE(minimize->accessibleName().isEmpty());
        EXPECT_EQ(close->size(), QSize(AppWindowsPopover::buttonWidth, AppWindowsPopover::buttonHeight));
    }

    // Drawn once the layout has settled.
    spinFor(50);
    const QImage picture = f.popover->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The picture is measured in device pixels and the widget in logical ones. At a ratio of 2 the
    // 340 wide popover gives 680 pixels, and dividing brings back 340.
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), f.popover->size());
    // The dark surface, and a row's own backing inside it.
    const QPoint rowPoint = rows[0]->mapTo(f.popover.get(), QPoint(4, rows[0]->height() / 2));
    // Points are scaled the other way to address the image: at a ratio of 2, the logical point (2,
    // 2) is pixel (4, 4).
    const qreal ratio = picture.devicePixelRatio();
    EXPECT_EQ(picture.pixelColor(QPoint(2, 2) * ratio), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(picture.pixelColor(rowPoint * ratio), QColor(0x18, 0x18, 0x18));
}

TEST(AppWindowsPopover, TheListShowsUpToSevenRowsBeforeScrolling)
{
    // Each row takes 39 up to the seventh, 7 * 39 = 273. Eight rows would need 312 but are held at
    // 280, which leaves a 7 pixel strip of the eighth row in view.
    EXPECT_EQ(AppWindowsPopover::listHeight(1), 39);
    EXPECT_EQ(AppWindowsPopover::listHeight(7), 273);
    EXPECT_EQ(AppWindowsPopover::listHeight(8), 280);

    PopoverFixture f(popoverWindows(10));
    ASSERT_TRUE(f.show());
    auto* list = f.child<QScrollArea>(QStringLiteral("windowList"));
    EXPECT_EQ(list->height(), 280);
    // All ten rows exist as widgets and count here, although the list is too short to show them
    // together.
    EXPECT_EQ(f.rows().size(), 10);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(f.popover->height(), 280 + 2 * AppWindowsPopover::padding);
}

TEST(AppWindowsPopover, ShowsWhatTheServiceSays)
{
    struct Case {
        const char* name;
        QList<Window> windows;
        bool trusted;
        std::optional<QString> message;
        bool permissionBlock;
    };
    // The second case does have two windows, so its empty list can only come from the missing
    // permission.
    const std::vector<Case> cases = {
        {"no windows", {}, true, QStringLiteral("No windows open"), false},
        {"no access", popoverWindows(2), false, QStringLiteral("Allow Accessibility to list and manage app windows."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverFixture f(c.windows);
        // Set before the popover is shown, so that the first listing already runs with this trust.
        f.access->setTrusted(c.trusted);
        ASSERT_TRUE(f.show());
        EXPECT_EQ(f.shown(QStringLiteral("message")), c.message.has_value());
        EXPECT_EQ(f.child<QLabel>(QStringLiteral("message"))->text(), c.message.value_or(QString()));
        EXPECT_EQ(f.shown(QStringLiteral("permissionBlock")), c.permissionBlock);
        EXPECT_FALSE(f.shown(QStringLiteral("windowList")));
        EXPECT_TRUE(f.rows().isEmpty());
        if (c.permissionBlock) {
            EXPECT_EQ(f.child<QPushButton>(QStringLiteral("enableAccessibility"))->text(),
                      QStringLiteral("Enable Accessibility…"));
            // Window access has no settings program to open here.
            EXPECT_EQ(f.popover->findChild<QPushButton*>(QStringLiteral("openSettings")), nullptr);
            QStringList texts;
            for (QLabel* label : f.popover->findChildren<QLabel*>())
                texts.append(label->text());
            EXPECT_TRUE(texts.contains(QStringLiteral("Accessibility enables window titles, focusing and minimizing. "
                                                      "Screen Recording is not needed for this list.")));
        }
    }
}

TEST(AppWindowsPopover, LoadsWhileShownAndStopsWhenHidden)
{
    PopoverFixture f(popoverWindows(2));
    // Held before showing, so the listing cannot end while the loading state is examined. The
    // fixture's show() would not do here, as it waits for that end.
    f.access->holdListings(true);
    f.popover->show();
    ASSERT_TRUE(waitUntil([&] { return f.access->listingsStarted() == 1; }));
    EXPECT_TRUE(f.shown(QStringLiteral("loadingRow")));
    EXPECT_FALSE(f.child<QToolButton>(QStringLiteral("refreshWindows"))->isEnabled());
    QStringList texts;
    for (QLabel* label : f.child<QWidget>(QStringLiteral("loadingRow"))->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, QStringList{QStringLiteral("Loading windows…")});

    // Closed during the listing: the listing is dropped.
    f.popover->hide();
    // Checked without waiting and with the listing still held, so it is hiding that ends the
    // loading state, not a result coming in.
    EXPECT_FALSE(f.popover->service()->loading());
    f.access->holdListings(false);
    // Gives the released listing time to deliver a late result, which must not fill the service or
    // the rows.
    spinFor(100);
    EXPECT_TRUE(f.popover->service()->items().isEmpty());
    EXPECT_TRUE(f.rows().isEmpty());

    // Shown again it lists; becoming the active application lists again.
    ASSERT_TRUE(f.show());
    EXPECT_EQ(f.rows().size(), 2);
    const int listings = f.access->listingsStarted();
    // Emitted by hand, so the test does not depend on the platform really activating the
    // application.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil(
        [&] { return f.access->listingsStarted() == listings + 1 && !f.popover->service()->loading(); }));
    // While hidden, coming back does nothing.
    f.popover->hide();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // That nothing happens can only be seen by letting some time pass and finding the count
    // unchanged.
    spinFor(50);
    EXPECT_EQ(f.access->listingsStarted(), listings + 1);
}

TEST(AppWindowsPopover, ClickingARowBringsTheWindowForwardAndCloses)
{
    PopoverFixture f(popoverWindows(2));
    ASSERT_TRUE(f.show());
    // While the action runs, every row and the refresh button wait. The
    // action may end at any time after the click, so its state is looked at
    // when it begins.
    bool sawPending = false;
    bool rowsWaited = false;
    bool refreshWaited = false;
    // Connected before the click so the start of the action is not missed. The sawPending guard
    // records the first action only; the later clicks in this test also act and would otherwise
    // overwrite the results.
    QObject::connect(f.popover->service(), &AppWindowService::pendingChanged, f.popover.get(), [&] {
        if (!f.popover->service()->pending() || sawPending)
            return;
        sawPending = true;
        rowsWaited = !f.rows().at(0)->isEnabled();
        refreshWaited = !f.child<QToolButton>(QStringLiteral("refreshWindows"))->isEnabled();
    });
    // The second row is window 11, the id expected from raised() below.
    QTest::mouseClick(f.child<QAbstractButton>(QStringLiteral("focusWindow"), f.rows().at(1)), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.closes == 1; }));
    EXPECT_TRUE(sawPending);
    EXPECT_TRUE(rowsWaited);
    EXPECT_TRUE(refreshWaited);
    EXPECT_EQ(f.access->raised(), 11u);

    // A failed focus keeps the popover open and says why.
    f.access->setActionFailure(AppWindowAccessResult::failure);
    // Rows are disabled while an action is pending, and a click on a disabled button is ignored,
    // so the next click has to wait for them.
    ASSERT_TRUE(waitUntil([&] { return f.rows().at(0)->isEnabled(); }));
    QTest::mouseClick(f.child<QAbstractButton>(QStringLiteral("focusWindow"), f.rows().at(0)), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.shown(QStringLiteral("message")); }));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("message"))->text(),
              QStringLiteral("This app does not support that window action."));
    EXPECT_EQ(f.closes, 1);

    // Minimise and close act and list again.
    f.access->setActionFailure(std::nullopt);
    int listings = f.access->listingsStarted();
    QTest::mouseClick(f.child<QToolButton>(QStringLiteral("minimizeWindow"), f.rows().at(0)), Qt::LeftButton);
    // Rows are looked up afresh at each poll, since a new listing may replace them. The isEmpty()
    // check comes before at(0), which must not be called on an empty list.
    ASSERT_TRUE(waitUntil([&] {
        return f.access->listingsStarted() > listings && !f.popover->service()->loading() && !f.rows().isEmpty() &&
            f.child<QToolButton>(QStringLiteral("minimizeWindow"), f.rows().at(0))->toolTip() ==
            QStringLiteral("Restore window");
    }));
    EXPECT_TRUE(f.access->find(10)->minimized);
    EXPECT_EQ(f.child<QToolButton>(QStringLiteral("minimizeWindow"), f.rows().at(0))->toolTip(),
              QStringLiteral("Restore window"));
    listings = f.access->listingsStarted();
    QTest::mouseClick(f.child<QToolButton>(QStringLiteral("closeWindow"), f.rows().at(0)), Qt::LeftButton);
    // The listing may be counted before the service reports it as loading:
    // wait for the rows it leaves.
    ASSERT_TRUE(waitUntil([&] {
        return f.access->listingsStarted() > listings && !f.popover->service()->loading() && f.rows().size() == 1;
    }));
    // Exactly one entry, so none of the earlier clicks pressed close. Window 11, "Report 2", is
    // the one left.
    EXPECT_EQ(f.access->closePresses(), QList<quint32>{10});
    ASSERT_EQ(f.rows().size(), 1);
    EXPECT_EQ(f.child<QAbstractButton>(QStringLiteral("focusWindow"), f.rows().at(0))->text(),
              QStringLiteral("Report 2"));
    // Still the single call from the first successful focus: neither minimizing nor closing a
    // window asks the popover to close.
    EXPECT_EQ(f.closes, 1);
}

} // namespace
