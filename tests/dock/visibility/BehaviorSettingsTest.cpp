/*
 * Drives the behaviour settings page and its two inner views, dock timing and system dock, as real
 * widgets over an in-memory defaults store. The checks run in both directions: a control is
 * operated and its stored key read back, or a key, the manager or the system appearance is changed
 * from outside and the widget read back. No event loop runs between a change and its check, so
 * updates have to arrive synchronously. The store, manager and appearance are handed to the views
 * from outside, so each test declares them first and they outlive the view.
 */
#include "settings/SettingsTestSupport.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/visibility/DockTimingSettings.h"
#include "dock/visibility/SystemDockSettings.h"
#include "dock/model/ProfileTestSupport.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "dock/visibility/BehaviorSettings.h"
#include "settings/SettingsPageContent.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(BehaviorSettings, RendersWithItsSectionsAndTexts)
{
    MemoryUserDefaults defaults;
    SystemDockManager manager;
    MemorySystemAppearance appearance;
    BehaviorSettings page(&defaults, manager, appearance);
    // The height comes from the inner widget's own size hint, so the whole page is laid out at a
    // width of 560 with nothing scrolled out of the grab.
    page.resize(560, page.widget()->sizeHint().height());
    page.show();
    // A grabbed pixmap is measured in device pixels, so the size check below holds at a device
    // pixel ratio of 1.
    const QImage image = page.grab().toImage();
    saveSnapshot(image, QStringLiteral("settings-behavior.png"));
    EXPECT_EQ(image.size(), QSize(560, page.widget()->sizeHint().height()));
    // An empty page of the right size would pass the check above; more than 20 colours shows that
    // content was painted.
    EXPECT_GT(distinctColours(image), 20);

    const QStringList texts = shownTexts(&page);
    // The list is searched for whole strings, so a single changed word or punctuation mark fails.
    // The literals go through fromUtf8 because one of them holds a typographic apostrophe.
    for (const char* text : {
             "Visibility", "Automatically hide and reveal",
             "Move to the bottom edge to reveal. The dock slides away after the pointer leaves.",
             "Hides when switching desktops", "Fullscreen reveal waits at the edge",
             "Reveal on another display to move the dock", "Motion", "Subtle transitions are on",
             "Sidebar highlights and disclosures use short transitions. Page changes are immediate so rapid "
             "navigation stays responsive. PierLane follows the desktop’s Reduce animation; dock motion has its own settings.",
             "Desktops & displays", "Show on", "Display", "Hide over fullscreen apps",
             "Hide when an app overlaps the dock", "Hide delay", "Fullscreen edge dwell", "Slide duration",
             "Replace the system dock", "Hide the system dock while PierLane runs",
             "Your original Dock settings are saved and restored when PierLane quits, is disabled, or crashes. "
             "The system dock restarts to apply each change.",
         })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    // The sections in their order, top to bottom.
    const QWidget* visibility = page.autoHideSwitch()->parentWidget();
    // A widget's y() is relative to its parent, so these comparisons mean something only while the
    // four sections share one container. The switch and the motion line sit inside a section, so
    // their parent is compared; the timing and system dock views are sections themselves.
    EXPECT_LT(visibility->y(), page.motionLine()->parentWidget()->y());
    EXPECT_LT(page.motionLine()->parentWidget()->y(), page.timingSettings()->y());
    EXPECT_LT(page.timingSettings()->y(), page.systemDockSettings()->y());
}

TEST(BehaviorSettings, AutoHideSwitchFollowsAndWritesTheDefault)
{
    MemoryUserDefaults defaults;
    SystemDockManager manager;
    MemorySystemAppearance appearance;
    BehaviorSettings page(&defaults, manager, appearance);
    // Building the page must not store anything: the key is still absent, and an absent key shows
    // as off.
    EXPECT_FALSE(defaults.contains(BehaviorSettings::autoHideKey));
    EXPECT_FALSE(page.autoHideSwitch()->isChecked());
    EXPECT_EQ(page.autoHideSwitch()->objectName(), "autoHideDock");

    page.autoHideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), true);
    EXPECT_TRUE(page.autoHide());
    page.autoHideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("autoHideDock")), false);

    // The status menu writes the same key.
    defaults.setValue(QStringLiteral("autoHideDock"), true);
    // Nothing is called on the page after the write, so the store's change notification alone has
    // to move the switch.
    EXPECT_TRUE(page.autoHideSwitch()->isChecked());

    // A page built over a stored true shows it on.
    BehaviorSettings again(&defaults, manager, appearance);
    EXPECT_TRUE(again.autoHideSwitch()->isChecked());
}

TEST(BehaviorSettings, MotionLineFollowsReduceMotion)
{
    MemoryUserDefaults defaults;
    SystemDockManager manager;
    MemorySystemAppearance appearance;
    BehaviorSettings page(&defaults, manager, appearance);
    EXPECT_FALSE(page.reduceMotion());
    EXPECT_EQ(page.motionLine()->text(), "Subtle transitions are on");
    page.setReduceMotion(true);
    EXPECT_EQ(page.motionLine()->text(), "Reduced motion is on");
    page.setReduceMotion(false);
    EXPECT_EQ(page.motionLine()->text(), "Subtle transitions are on");
}

namespace {

// An in-memory system appearance with only Reduce Motion set, for the store
// the settings window is built over.
struct MotionSetting {
    // The second of the four flags is Reduce Motion. The whole set is replaced at once, with the
    // other three kept false, so a change of the motion line can come only from this flag.
    explicit MotionSetting(bool reduceMotion) { appearance.set({false, reduceMotion, false, false}); }
    void set(bool reduceMotion) { appearance.set({false, reduceMotion, false, false}); }

    // The store harness gets the address of this member, so the struct has to outlive the harness
    // and its store.
    MemorySystemAppearance appearance;
};

} // namespace

// Follows the flag along the whole chain: system appearance, store, page content, page. The test
// before it sets the flag on the page directly and would not notice a broken link in between. Both
// starting values run, so the change is seen in each direction.
TEST(BehaviorSettings, MotionLineReportsTheSystemReduceMotionSetting)
{
    struct Case {
        bool reduceMotion;
        const char* line;
        const char* afterToggle;
    };
    const std::vector<Case> cases{
        {false, "Subtle transitions are on", "Reduced motion is on"},
        {true, "Reduced motion is on", "Subtle transitions are on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduceMotion);
        // Declared before the harness that points into it; locals are destroyed in reverse order,
        // so the appearance goes last.
        MotionSetting system(c.reduceMotion);
        StoreHarness harness;
        // Has to be set before make(), which builds the store.
        harness.appearance = &system.appearance;
        DockStore& store = harness.make();
        MemoryUserDefaults defaults;
        // The page as the settings window builds it, shown.
        SystemDockManager systemDock;
        SettingsPageRegistry pages;
        // The page has to be in the registry before the content is built, because the content gets
        // its page view from there.
        BehaviorSettings::registerPage(pages, systemDock);
        SettingsPageContent content(store, SettingsPage::behavior, std::nullopt, false, pages, &defaults, nullptr,
                                    withSessionServices(store));
        // The cast gives null if the registry produced some other page type, and the assertion
        // ends the test before the pointer is used.
        auto* page = qobject_cast<BehaviorSettings*>(content.pageView());
        ASSERT_NE(page, nullptr);
        content.resize(560, 700);
        content.show();
        EXPECT_EQ(page->reduceMotion(), c.reduceMotion);
        EXPECT_EQ(page->motionLine()->text(), c.line);
        // The label's text alone could be right while the label is hidden; this looks for the line
        // among the texts on show.
        EXPECT_TRUE(shownTexts(page).contains(QString::fromUtf8(c.line)));

        // A change of the setting while the page is open shows at once.
        system.set(!c.reduceMotion);
        EXPECT_EQ(page->reduceMotion(), !c.reduceMotion);
        EXPECT_EQ(page->motionLine()->text(), c.afterToggle);
    }
}

TEST(DockTimingSettings, ShowsTheDefaultsOfAnEmptyStore)
{
    MemoryUserDefaults defaults;
    DockTimingSettings timing(&defaults);
    EXPECT_EQ(timing.title(), "Desktops & displays");
    EXPECT_EQ(timing.spacePicker()->currentText(), "All desktops");
    EXPECT_EQ(timing.displayPicker()->currentText(), "Follow bottom-edge reveal");
    EXPECT_TRUE(timing.fullscreenSwitch()->isChecked());
    EXPECT_FALSE(timing.overlapSwitch()->isChecked());
    // Durations are shown with two decimals and a unit, so a default of 0.5 reads "0.50 s".
    EXPECT_EQ(timing.hideDelayRow().value->text(), "0.50 s");
    EXPECT_EQ(timing.revealDelayRow().value->text(), "0.28 s");
    EXPECT_EQ(timing.durationRow().value->text(), "0.22 s");
    EXPECT_TRUE(defaults.keys().isEmpty()) << "showing the view writes nothing";

    const QImage image = renderAtNaturalSize(&timing, 480);
    saveSnapshot(image, QStringLiteral("settings-dock-timing.png"));
    EXPECT_GT(distinctColours(image), 10);
}

TEST(DockTimingSettings, EachControlWritesItsKey)
{
    MemoryUserDefaults defaults;
    DockTimingSettings timing(&defaults);

    // The entry is found by its visible text, so the order of the entries may change freely. The
    // stored word is not the visible one: "Active Space" is stored as "active". A renamed entry
    // makes findText return -1, which clears the selection and fails the check.
    timing.spacePicker()->setCurrentIndex(timing.spacePicker()->findText(QStringLiteral("Active Space")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockSpacePolicy")), "active");
    timing.displayPicker()->setCurrentIndex(timing.displayPicker()->findText(QStringLiteral("Primary display")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("dockDisplayPolicy")), "primary");
    // The fullscreen switch starts on, so one click stores false; the overlap switch starts off,
    // so one click stores true.
    timing.fullscreenSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("dockHideFullscreen")), false);
    timing.overlapSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("dockHideOverlap")), true);

    // Limits of one slider, as the stored seconds and the text beside it. They differ by row: the
    // reveal delay stops at 0.08 s instead of 0, and the slide duration ends at 0.6 s instead of 2
    // s.
    struct Case {
        const DockTimingSettings::DurationRow& row;
        const char* key;
        double upper;
        const char* upperText;
        double lower;
        const char* lowerText;
    };
    const std::vector<Case> cases{
        {timing.hideDelayRow(), "dockHideDelay", 2.0, "2.00 s", 0.0, "0.00 s"},
        {timing.revealDelayRow(), "dockRevealDelay", 2.0, "2.00 s", 0.08, "0.08 s"},
        {timing.durationRow(), "dockAnimationDuration", 0.6, "0.60 s", 0.0, "0.00 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A slider signals only a real change of value. The defaults 0.50, 0.28 and 0.22 lie
        // strictly between their limits, so the move to the maximum and then the one to the
        // minimum both signal and both write.
        c.row.slider->setValue(c.row.slider->maximum());
        // The fallback -1 lies outside each range, so a key that was never written cannot pass for
        // a lower limit of 0.
        EXPECT_DOUBLE_EQ(defaults.doubleValue(QString::fromUtf8(c.key)).value_or(-1), c.upper);
        EXPECT_EQ(c.row.value->text(), c.upperText);
        c.row.slider->setValue(c.row.slider->minimum());
        EXPECT_DOUBLE_EQ(defaults.doubleValue(QString::fromUtf8(c.key)).value_or(-1), c.lower);
        EXPECT_EQ(c.row.value->text(), c.lowerText);
    }
    // The slider counts hundredths of a second: position 137 is stored as 1.37, and a stored 1.25
    // puts the reveal slider at 125 below.
    timing.hideDelayRow().slider->setValue(137);
    EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("dockHideDelay")).value_or(-1), 1.37);

    // A value written elsewhere shows at once.
    defaults.setValue(QStringLiteral("dockRevealDelay"), 1.25);
    EXPECT_EQ(timing.revealDelayRow().value->text(), "1.25 s");
    EXPECT_EQ(timing.revealDelayRow().slider->value(), 125);
}

namespace {

// Every change succeeds at once: the view's wiring is under test here, not
// the hand-off.
class InstantSystemDock : public SystemDockOperations {
public:
    // Completion is reported before the call returns, with nullopt for success, so the manager has
    // settled by the time a click returns. The first callback is never called.
    void enable(std::function<void()>, Done done) override { done(std::nullopt); }
    void restore(Done done) override { done(std::nullopt); }
    void recoverStale(StaleDone done) override { done({}); }
};

} // namespace

TEST(SystemDockSettings, SwitchAndRestoreWriteTheDefaultAndAskTheManager)
{
    MemoryUserDefaults defaults;
    // The manager takes ownership of the operations. It is declared before the view, which keeps
    // working with it until the end of the test.
    SystemDockManager manager(std::make_unique<InstantSystemDock>());
    SystemDockSettings settings(&manager, &defaults);
    // isVisible() is true only once the parent is on show too. Without this call the restore
    // button would count as hidden even after the switch is turned on.
    settings.show();
    EXPECT_EQ(settings.title(), "Replace the system dock");
    EXPECT_FALSE(settings.hideSwitch()->isChecked());
    EXPECT_FALSE(settings.restoreButton()->isVisible());
    EXPECT_FALSE(settings.messageLabel()->isVisible());

    settings.hideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("replaceSystemDock")), true);
    // One click has to bring three things into line: the stored key, the manager's state and the
    // switch. The restore button appears only in this state.
    EXPECT_TRUE(manager.enabled());
    EXPECT_TRUE(settings.hideSwitch()->isChecked());
    EXPECT_TRUE(settings.restoreButton()->isVisible());
    EXPECT_EQ(settings.restoreButton()->text(), "Restore the system dock now");

    const QImage image = renderAtNaturalSize(&settings, 480);
    saveSnapshot(image, QStringLiteral("settings-system-dock.png"));
    EXPECT_GT(distinctColours(image), 10);

    // Restoring has to clear the stored key as well as the manager, or the key would still ask for
    // the replacement. The button then hides itself.
    settings.restoreButton()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("replaceSystemDock")), false);
    EXPECT_FALSE(manager.enabled());
    EXPECT_FALSE(settings.hideSwitch()->isChecked());
    EXPECT_FALSE(settings.restoreButton()->isVisible());

    // The switch shows the manager, whoever changed it.
    manager.setEnabled(true);
    EXPECT_TRUE(settings.hideSwitch()->isChecked());
    // This click has to turn the replacement off. Had the switch only looked checked without
    // taking over the manager's state, it would turn it on again.
    settings.hideSwitch()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("replaceSystemDock")), false);
    EXPECT_FALSE(manager.enabled());
}

TEST(BehaviorSettings, InformationSymbolsAreInTheCatalog)
{
    for (const char* name : {"rectangle.3.group", "arrow.up.left.and.arrow.down.right", "display.2", "calendar",
                             "cloud.sun"}) {
        // Two separate conditions: a name may be listed in the catalog and still give no picture
        // when drawn.
        EXPECT_TRUE(SymbolCatalog::isKnown(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(SymbolCatalog::pixmap(QString::fromUtf8(name), 14, Qt::white).isNull()) << name;
    }
}
