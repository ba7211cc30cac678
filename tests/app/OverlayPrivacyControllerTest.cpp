#include "widgets/OverlayPrivacyController.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "tools/script/TeleprompterModel.h"
#include "clipboard/ClipboardManagerSessionGuard.h"
#include "platform/memory/MemorySessionState.h"

#include <QCoreApplication>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace pierlane;

namespace {

constexpr auto none = WindowSharingType::none;
constexpr auto readOnly = WindowSharingType::readOnly;

WindowSharingType typeOf(const QWidget* window)
{
    return OverlayPrivacyController::sharingType(window);
}

// Counts the emissions of a signal.
struct SignalCount {
    template <typename Sender, typename Signal>
    SignalCount(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this] { ++value; });
    }
    int count() const { return value; }

    QObject context;
    int value = 0;
};

// Records the order in which watched windows are hidden.
class HideRecorder : public QObject {
public:
    void watch(QWidget* window) { window->installEventFilter(this); }
    QList<QObject*> hidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            hidden.append(watched);
        return false;
    }
};

// A dock panel with a child window (which has a child of its own), and a notch
// panel with a child window attached through its transient parent.
class OverlayPrivacyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dock = std::make_unique<QWidget>();
        dockChild = new QWidget(dock.get(), Qt::Tool);
        dockGrandchild = new QWidget(dockChild, Qt::Tool);
        notch = std::make_unique<QWidget>();
        notchChild = std::make_unique<QWidget>(nullptr, Qt::Tool);
        notch->winId();
        notchChild->winId();
        notchChild->windowHandle()->setTransientParent(notch->windowHandle());
    }

    QList<QWidget*> all() const
    {
        return {dock.get(), dockChild, dockGrandchild, notch.get(), notchChild.get()};
    }

    void showAll()
    {
        for (QWidget* window : all())
            window->show();
    }

    MemoryUserDefaults defaults;
    std::unique_ptr<QWidget> dock;
    QWidget* dockChild = nullptr;
    QWidget* dockGrandchild = nullptr;
    std::unique_ptr<QWidget> notch;
    std::unique_ptr<QWidget> notchChild;
};

} // namespace

TEST_F(OverlayPrivacyTest, ChildWindowsFollowParentWidgetsAndTransientParents)
{
    auto* inner = new QWidget(dock.get()); // not a window
    auto* popup = new QWidget(inner, Qt::Tool);
    EXPECT_EQ(OverlayPrivacyController::parentWindow(popup), dock.get());
    EXPECT_EQ(OverlayPrivacyController::parentWindow(notchChild.get()), notch.get());
    EXPECT_EQ(OverlayPrivacyController::parentWindow(dock.get()), nullptr);
    EXPECT_EQ(OverlayPrivacyController::parentWindow(inner), nullptr);

    const QList<QWidget*> children = OverlayPrivacyController::childWindows(dock.get());
    EXPECT_EQ(children.size(), 2);
    EXPECT_TRUE(children.contains(dockChild));
    EXPECT_TRUE(children.contains(popup));
    EXPECT_FALSE(children.contains(dockGrandchild));
    EXPECT_EQ(OverlayPrivacyController::childWindows(notch.get()), QList<QWidget*>{notchChild.get()});
}

TEST_F(OverlayPrivacyTest, SharingRuleForEachCombinationOfSettings)
{
    struct Case {
        bool prefer;
        bool hideNotch;
        WindowSharingType dock, dockChild, dockGrandchild, notch, notchChild;
    };
    const std::vector<Case> cases = {
        {false, false, readOnly, readOnly, readOnly, readOnly, readOnly},
        {true, false, none, none, none, none, none},
        {true, true, none, none, none, none, none},
        {false, true, readOnly, readOnly, readOnly, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prefer " << c.prefer << " hideNotch " << c.hideNotch);
        MemoryUserDefaults store;
        store.setValue(OverlayPrivacyController::overlayCaptureExclusionKey, c.prefer);
        store.setValue(OverlayPrivacyController::notchCaptureExclusionKey, c.hideNotch);
        OverlayPrivacyController registry(store);
        for (QWidget* window : all())
            window->setProperty(OverlayPrivacyController::sharingTypeProperty, QVariant());
        registry.registerWindow(dock.get());
        registry.registerWindow(notch.get(), true);
        EXPECT_EQ(typeOf(dock.get()), c.dock);
        EXPECT_EQ(typeOf(dockChild), c.dockChild);
        EXPECT_EQ(typeOf(dockGrandchild), c.dockGrandchild);
        EXPECT_EQ(typeOf(notch.get()), c.notch);
        EXPECT_EQ(typeOf(notchChild.get()), c.notchChild);
        // The type is recorded on the window for our own captures.
        EXPECT_EQ(dock->property(OverlayPrivacyController::sharingTypeProperty).toString(),
                  c.dock == none ? QStringLiteral("none") : QStringLiteral("readOnly"));
    }
}

TEST_F(OverlayPrivacyTest, ChildOfTheDockIsExcludedOnlyWhenItIsANotchWindowItself)
{
    OverlayPrivacyController registry(defaults);
    registry.registerWindow(dock.get());
    registry.registerWindow(dockChild, true);
    registry.setHideNotchFromCapture(true);
    EXPECT_EQ(typeOf(dock.get()), readOnly);
    EXPECT_EQ(typeOf(dockChild), none);
    EXPECT_EQ(typeOf(dockGrandchild), none); // inherits its parent's exclusion
    EXPECT_TRUE(registry.isNotchWindow(dockChild));
    EXPECT_TRUE(registry.isRegistered(dockChild));
    EXPECT_FALSE(registry.isNotchWindow(dock.get()));
}

TEST_F(OverlayPrivacyTest, ChildOfAnExcludedWindowStaysExcludedWhateverTheRegistrationOrder)
{
    OverlayPrivacyController registry(defaults);
    registry.setHideNotchFromCapture(true);
    registry.registerWindow(notch.get(), true);
    registry.registerWindow(notchChild.get()); // a plain window inside the notch panel
    EXPECT_EQ(typeOf(notchChild.get()), none);
    registry.setHideNotchFromCapture(true);
    EXPECT_EQ(typeOf(notchChild.get()), none);
}

TEST_F(OverlayPrivacyTest, TurningASettingOffRestoresReadOnlyAtOnceChildrenIncluded)
{
    OverlayPrivacyController registry(defaults);
    registry.registerWindow(dock.get());
    registry.registerWindow(notch.get(), true);
    registry.setPreferCaptureExclusion(true);
    for (QWidget* window : all())
        EXPECT_EQ(typeOf(window), none);
    registry.setPreferCaptureExclusion(false);
    for (QWidget* window : all())
        EXPECT_EQ(typeOf(window), readOnly);

    registry.setHideNotchFromCapture(true);
    EXPECT_EQ(typeOf(notchChild.get()), none);
    registry.setHideNotchFromCapture(false);
    EXPECT_EQ(typeOf(notch.get()), readOnly);
    EXPECT_EQ(typeOf(notchChild.get()), readOnly);
    EXPECT_EQ(defaults.boolValue(OverlayPrivacyController::notchCaptureExclusionKey), false);
    EXPECT_EQ(defaults.boolValue(OverlayPrivacyController::overlayCaptureExclusionKey), false);
}

TEST_F(OverlayPrivacyTest, WritingTheCurrentValueStoresItAndReappliesWithoutAnnouncing)
{
    struct Case {
        QString key;
        std::function<void(OverlayPrivacyController&, bool)> write;
        void (OverlayPrivacyController::*announced)(bool);
    };
    const std::vector<Case> cases = {
        {OverlayPrivacyController::overlayCaptureExclusionKey,
         [](OverlayPrivacyController& r, bool on) { r.setPreferCaptureExclusion(on); },
         &OverlayPrivacyController::preferCaptureExclusionChanged},
        {OverlayPrivacyController::notchCaptureExclusionKey,
         [](OverlayPrivacyController& r, bool on) { r.setHideNotchFromCapture(on); },
         &OverlayPrivacyController::hideNotchFromCaptureChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        MemoryUserDefaults store;
        OverlayPrivacyController registry(store);
        registry.registerWindow(dock.get());
        SignalCount spy(&registry, c.announced);
        EXPECT_FALSE(store.contains(c.key)); // reading the initial value wrote nothing

        // Someone else changed the window and the stored value behind our back.
        dockChild->setProperty(OverlayPrivacyController::sharingTypeProperty, QStringLiteral("none"));
        c.write(registry, false);
        EXPECT_EQ(store.boolValue(c.key), false);
        EXPECT_EQ(typeOf(dockChild), readOnly);
        EXPECT_EQ(spy.count(), 0);

        c.write(registry, true);
        EXPECT_EQ(spy.count(), 1);
        store.remove(c.key);
        c.write(registry, true);
        EXPECT_EQ(store.boolValue(c.key), true);
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(OverlayPrivacyTest, AChildAttachedLaterKeepsItsTypeUntilTheNextApplication)
{
    OverlayPrivacyController registry(defaults);
    registry.registerWindow(dock.get());
    registry.setPreferCaptureExclusion(true);
    auto* late = new QWidget(dock.get(), Qt::Tool);
    EXPECT_EQ(typeOf(late), readOnly);
    registry.setPreferCaptureExclusion(true);
    EXPECT_EQ(typeOf(late), none);

    auto* later = new QWidget(dock.get(), Qt::Tool);
    registry.registerWindow(later);
    EXPECT_EQ(typeOf(later), none);
}

TEST_F(OverlayPrivacyTest, PresentationModeWithdrawsChildWindowsFirstAndOnlyOnce)
{
    TeleprompterModel teleprompter(defaults);
    OverlayPrivacyController registry(defaults, &teleprompter);
    registry.registerWindow(dock.get());
    registry.registerWindow(notch.get(), true);
    showAll();
    HideRecorder recorder;
    for (QWidget* window : all())
        recorder.watch(window);
    SignalCount announced(&registry, &OverlayPrivacyController::presentationModeChanged);
    const int pausesBefore = teleprompter.pauseCount();

    registry.setPresentationMode(true);
    EXPECT_TRUE(registry.presentationMode());
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(teleprompter.pauseCount(), pausesBefore + 1);
    for (QWidget* window : all())
        EXPECT_FALSE(window->isVisible());
    // Depth first, children before their window, windows in registration order.
    EXPECT_EQ(recorder.hidden,
              (QList<QObject*>{dockGrandchild, dockChild, dock.get(), notchChild.get(), notch.get()}));

    recorder.hidden.clear();
    showAll();
    registry.setPresentationMode(true);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(teleprompter.pauseCount(), pausesBefore + 1);
    EXPECT_TRUE(recorder.hidden.isEmpty());
    EXPECT_TRUE(dock->isVisible());

    dock->hide();
    registry.setPresentationMode(false);
    EXPECT_FALSE(registry.presentationMode());
    EXPECT_EQ(announced.count(), 2);
    EXPECT_FALSE(dock->isVisible()); // nothing is ordered front
    EXPECT_EQ(teleprompter.pauseCount(), pausesBefore + 1);
    registry.setPresentationMode(false);
    EXPECT_EQ(announced.count(), 2);
}

TEST_F(OverlayPrivacyTest, AWindowRegisteredDuringPresentationModeIsWithdrawnAtOnce)
{
    OverlayPrivacyController registry(defaults);
    registry.setPresentationMode(true);
    showAll();
    HideRecorder recorder;
    for (QWidget* window : all())
        recorder.watch(window);
    registry.registerWindow(dock.get());
    EXPECT_EQ(recorder.hidden, (QList<QObject*>{dockGrandchild, dockChild, dock.get()}));
    EXPECT_TRUE(registry.isRegistered(dock.get()));
    EXPECT_TRUE(notch->isVisible()); // not registered, not touched

    // It stays registered: the settings still reach it.
    registry.setPreferCaptureExclusion(true);
    EXPECT_EQ(typeOf(dock.get()), none);
}

TEST_F(OverlayPrivacyTest, RegisteringTwiceAddsNothingAndAFreedWindowLeavesBothTables)
{
    OverlayPrivacyController registry(defaults);
    registry.registerWindow(dock.get());
    registry.registerWindow(dock.get());
    registry.registerWindow(notch.get(), true);
    registry.registerWindow(notch.get(), true);
    registry.registerWindow(nullptr);
    EXPECT_EQ(registry.registeredWindowCount(), 2);
    EXPECT_EQ(registry.windows(), (QList<QWidget*>{dock.get(), notch.get()}));

    notchChild.reset();
    notch.reset();
    EXPECT_EQ(registry.registeredWindowCount(), 1);
    EXPECT_EQ(registry.windows(), QList<QWidget*>{dock.get()});
    registry.setHideNotchFromCapture(true); // must not touch the freed window
    registry.setPresentationMode(true);
    EXPECT_EQ(registry.windows(), QList<QWidget*>{dock.get()});
}

TEST(OverlayPrivacyDefaults, StartFromTheStoredSettingsWithPresentationModeOff)
{
    struct Case {
        QVariant overlay;
        QVariant notch;
        bool prefer;
        bool hideNotch;
    };
    const std::vector<Case> cases = {
        {QVariant(), QVariant(), false, false},
        {true, QVariant(), true, false},
        {QVariant(), true, false, true},
        {QStringLiteral("true"), QStringLiteral("false"), true, false}, // stored as text by the INI file
    };
    for (const Case& c : cases) {
        MemoryUserDefaults store;
        store.setValue(OverlayPrivacyController::overlayCaptureExclusionKey, c.overlay);
        store.setValue(OverlayPrivacyController::notchCaptureExclusionKey, c.notch);
        const QStringList keysBefore = store.keys();
        SignalCount writes(&store, &UserDefaults::changed);
        OverlayPrivacyController registry(store);
        EXPECT_EQ(registry.preferCaptureExclusion(), c.prefer);
        EXPECT_EQ(registry.hideNotchFromCapture(), c.hideNotch);
        EXPECT_FALSE(registry.presentationMode());
        EXPECT_EQ(writes.count(), 0);
        EXPECT_EQ(store.keys(), keysBefore);
    }
}

// The clipboard capture guard as the shell wires it: over the registry's
// presentation mode, read at the start and followed on every switch.
TEST(OverlayPrivacyPresentation, DrivesTheClipboardCaptureGuard)
{
    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy{defaults};
    privacy.setPresentationMode(true);
    MemorySessionState session;
    QList<bool> reports;
    const auto runTasks = [] {
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
    };
    ClipboardManagerSessionGuard guard(session, ClipboardManagerSessionGuard::PresentationMode::of(privacy),
                                       [&reports](bool pause) { reports.append(pause); });
    runTasks();
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_TRUE(guard.presentation());

    privacy.setPresentationMode(false);
    runTasks();
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    EXPECT_FALSE(guard.presentation());
}

TEST_F(OverlayPrivacyTest, OurCapturesLeaveOutTheNativeWindowsSharedWithNoOne)
{
    // The dock and its first child have native windows; its grandchild has
    // none yet, and no native window is made for it by asking.
    dock->winId();
    dockChild->winId();
    const auto id = [](const QWidget* window) { return quint32(window->internalWinId()); };
    struct Case {
        const char* name;
        bool prefer;
        bool hideNotch;
        QList<quint32> excluded;
    };
    const Case cases[] = {
        {"nothing excluded", false, false, {}},
        {"the notch and its child", false, true, {id(notch.get()), id(notchChild.get())}},
        {"every registered window", true, false,
         {id(dock.get()), id(notch.get()), id(dockChild), id(notchChild.get())}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MemoryUserDefaults store;
        store.setValue(OverlayPrivacyController::overlayCaptureExclusionKey, test.prefer);
        store.setValue(OverlayPrivacyController::notchCaptureExclusionKey, test.hideNotch);
        OverlayPrivacyController registry(store);
        for (QWidget* window : all())
            window->setProperty(OverlayPrivacyController::sharingTypeProperty, QVariant());
        registry.registerWindow(dock.get());
        registry.registerWindow(notch.get(), true);
        QList<quint32> excluded = registry.sharingNoneNativeWindows();
        QList<quint32> expected = test.excluded;
        std::sort(excluded.begin(), excluded.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(excluded, expected);
        // Text recognition leaves out every registered window and child
        // window, whatever the settings.
        QList<quint32> registered = registry.registeredNativeWindows();
        QList<quint32> every{id(dock.get()), id(notch.get()), id(dockChild), id(notchChild.get())};
        std::sort(registered.begin(), registered.end());
        std::sort(every.begin(), every.end());
        EXPECT_EQ(registered, every);
        EXPECT_EQ(dockGrandchild->internalWinId(), WId(0));
    }
}

TEST_F(OverlayPrivacyTest, AWindowRegisteredAsExcludedStaysOutOfCapturesWhateverTheSettings)
{
    OverlayPrivacyController registry(defaults);
    registry.registerExcludedWindow(dock.get());
    registry.registerWindow(notch.get(), true);
    registry.registerExcludedWindow(nullptr);
    EXPECT_EQ(registry.windows(), (QList<QWidget*>{dock.get(), notch.get()}));
    struct Case {
        bool hideNotch;
        bool preferExclusion;
        WindowSharingType notchType;
    };
    const Case cases[] = {{false, false, readOnly}, {true, false, none}, {false, true, none}, {false, false, readOnly}};
    for (const Case& c : cases) {
        registry.setHideNotchFromCapture(c.hideNotch);
        registry.setPreferCaptureExclusion(c.preferExclusion);
        // The excluded window and its child windows, at any depth.
        EXPECT_EQ(typeOf(dock.get()), none);
        EXPECT_EQ(typeOf(dockChild), none);
        EXPECT_EQ(typeOf(dockGrandchild), none);
        EXPECT_EQ(typeOf(notch.get()), c.notchType);
    }
    dock->winId();
    EXPECT_TRUE(registry.sharingNoneNativeWindows().contains(quint32(dock->winId())));
    EXPECT_FALSE(registry.sharingNoneNativeWindows().contains(quint32(notch->winId())));
    // Registered again as an ordinary window, it stays excluded.
    registry.registerWindow(dock.get());
    EXPECT_EQ(typeOf(dock.get()), none);
    EXPECT_EQ(registry.registeredWindowCount(), 2);
}
