/*
 * Checks the windows the shell builds for settings and customizing: their titles, sizes, flags and
 * colours, and how their content is put in and replaced. The window tests create a store through a
 * harness, register the feature pages and then build the content from that registry. Replaced
 * content is deleted later rather than at once, so the tests deliver the pending deletions by hand
 * and watch the old widget through a guarded pointer. The same step shows that closing the
 * settings window does not destroy it.
 */
#include "app/ShellWindows.h"
#include "app/FeatureSettingsPages.h"
#include "dock/model/NotchPreferences.h"
#include "dock/visibility/SystemDockManager.h"
#include "widgets/SettingsPageRegistry.h"
#include "dock/model/ProfileTestSupport.h"
#include "notch/NotchToolWindow.h"
#include "platform/SystemAppearance.h"
#include "settings/EditorView.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsPageContent.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/WidgetServices.h"

#include <QCoreApplication>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(ShellWindows, CustomizerTitleNamesTheTargetedProfile)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid work = harness.starter(StarterProfile::work)->id;
    // Saving a preset also makes it the active one, which is how its id is obtained on the next
    // line. Home is selected before the preset is deleted, so the id in trip names nothing while
    // Home is the active profile.
    store.savePreset(QStringLiteral("Trip"));
    const QUuid trip = *store.activePresetID();
    store.selectProfile(harness.starter(StarterProfile::home)->id);
    store.deletePreset(trip);
    ASSERT_EQ(harness.preset(trip), nullptr);
    ASSERT_EQ(store.currentProfileName(), "Home");

    struct Case {
        const char* name;
        std::optional<DockContentTarget> target;
        QString expected;
    };
    // Work is named although Home is active, so a target that can be found wins over the active
    // profile. No target, the unsaved dock and the deleted id all fall back to the current
    // profile's name, here Home.
    const std::vector<Case> cases{
        {"another profile", DockContentTarget::preset(work), "Customize Work"},
        {"the active profile", store.activeContentTarget(), "Customize Home"},
        {"no target", std::nullopt, "Customize Home"},
        {"the unsaved dock", DockContentTarget::unsaved(), "Customize Home"},
        {"a deleted profile", DockContentTarget::preset(trip), "Customize Home"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellWindows::customizerTitle(store, c.target), c.expected) << c.name;

    // A renamed profile goes by its new name.
    store.renameProfile(work, QStringLiteral("Office"));
    EXPECT_EQ(ShellWindows::customizerTitle(store, DockContentTarget::preset(work)), "Customize Office");

    // Without an active profile the current name is the unsaved dock's.
    store.setActivePresetID(std::nullopt);
    EXPECT_EQ(ShellWindows::customizerTitle(store, std::nullopt), "Customize My dock");
}

TEST(ShellWindows, SettingsWindowAsCreated)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // The store, the system dock manager, the registry and the navigation are declared before the
    // window. Locals are destroyed in reverse order, so all of them outlive the widgets built on
    // them.
    SystemDockManager systemDock;
    SettingsPageRegistry pages;
    registerFeatureSettingsPages(pages, systemDock, store.notchPreferences());
    SettingsNavigation navigation;
    // The page is chosen before the window exists, so the check on the editor's first page proves
    // that the window picks up the current selection and not only later changes.
    navigation.select(SettingsPage::connections, SettingsSurface::dock);
    std::unique_ptr<QWidget> window = ShellWindows::createSettingsWindow(store, navigation, pages, withSessionServices(store));

    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "PierLane Settings");
    EXPECT_EQ(window->size(), QSize(1040, 760));
    EXPECT_EQ(window->minimumSize(), QSize(720, 560));
    // The window is owned by a unique_ptr. With delete-on-close set, closing it would delete it
    // and the pointer would then delete it a second time.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    const Qt::WindowFlags flags = window->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint})
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    EXPECT_EQ(window->palette().color(QPalette::Window), NotchToolWindow::background());

    // The settings interface with its sidebar, following the navigation.
    const QList<EditorView*> editors = window->findChildren<EditorView*>();
    // Stops here unless there is exactly one editor, because the lines below index the list
    // without checking.
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(editors[0]->showsSidebar());
    EXPECT_TRUE(editors[0]->property(NotchToolWindow::toolSurfaceProperty).toBool());
    EXPECT_EQ(editors[0]->content()->page(), SettingsPage::connections);
    navigation.select(SettingsPage::behavior, SettingsSurface::dock);
    // The page host presents it on its next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(editors[0]->content()->page(), SettingsPage::behavior);

    // Shown, it fills the window; closing only hides it.
    QPointer<QWidget> guard(window.get());
    window->show();
    // The editor's geometry is relative to the window, so it equals the window's own rectangle
    // only when it starts at 0,0 and leaves no margin on any side.
    EXPECT_EQ(editors[0]->geometry(), window->rect());
    EXPECT_TRUE(window->close());
    // Delivers any pending deletion before the guard is read. A window that had asked to be
    // deleted later would otherwise still look alive here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard.isNull());
    EXPECT_FALSE(window->isVisible());
}

TEST(ShellWindows, CustomizerAsCreatedAndWithFreshContent)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    SystemDockManager systemDock;
    SettingsPageRegistry pages;
    registerFeatureSettingsPages(pages, systemDock, store.notchPreferences());
    std::unique_ptr<QWidget> window = ShellWindows::createCustomizerWindow();

    EXPECT_EQ(window->windowTitle(), "Customize PierLane");
    EXPECT_EQ(window->size(), QSize(620, 640));
    EXPECT_EQ(window->minimumSize(), QSize(480, 420));
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    // Unlike the settings window, this one offers no minimize button.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor::fromRgbF(0.04f, 0.04f, 0.04f));
    // The window starts without a page; setCustomizerContent supplies it, and does so again for
    // each new page or target.
    EXPECT_TRUE(window->findChildren<SettingsPageContent*>().isEmpty());

    const DockContentTarget work = DockContentTarget::preset(harness.starter(StarterProfile::work)->id);
    ShellWindows::setCustomizerContent(window.get(), store, SettingsPage::widgets, work, pages, withSessionServices(store));
    // The guarded pointer turns null when the page is destroyed, which makes the later check on
    // the old page valid even after its memory is gone.
    QPointer<SettingsPageContent> first = window->findChild<SettingsPageContent*>();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->page(), SettingsPage::widgets);
    EXPECT_EQ(first->target(), work);
    EXPECT_TRUE(first->showsSurfaceToggle());

    // Each showing builds a new page; the old one goes.
    ShellWindows::setCustomizerContent(window.get(), store, SettingsPage::behavior, std::nullopt, pages,
                                       withSessionServices(store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    const QList<SettingsPageContent*> contents = window->findChildren<SettingsPageContent*>();
    // The search covers all descendants, so an old page left anywhere inside the window would make
    // this 2.
    ASSERT_EQ(contents.size(), 1);
    EXPECT_EQ(contents[0]->page(), SettingsPage::behavior);
    // A missing target reaches the page as missing. It is not turned into the active profile on
    // the way, even though the title falls back to that profile's name.
    EXPECT_EQ(contents[0]->target(), std::nullopt);

    window->show();
    EXPECT_EQ(contents[0]->geometry(), window->rect());
}

TEST(NotchToolWindow, InstallReplacesTheContent)
{
    // Declared before the window so that it outlives the window and the content installed with it.
    MemorySystemAppearance appearance;
    QWidget window;
    auto* first = new QWidget;
    // The content is created without a parent and install gives it to the window, which from then
    // on owns it. That is why neither widget is deleted in this test.
    NotchToolWindow::install(first, &window, appearance);
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(window.palette().color(QPalette::Window), NotchToolWindow::background());
    EXPECT_EQ(window.palette().color(QPalette::WindowText), NotchToolWindow::ink());

    QPointer<QWidget> firstGuard(first);
    auto* second = new QWidget;
    NotchToolWindow::install(second, &window, appearance);
    // The first content may still exist right after the second install, so its deletion is
    // delivered before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstGuard.isNull());
    // The layout must hold the new content and nothing else, with no entry left over from the
    // first install.
    EXPECT_EQ(window.layout()->count(), 1);
    EXPECT_EQ(window.layout()->itemAt(0)->widget(), second);
    EXPECT_TRUE(second->property(NotchToolWindow::toolSurfaceProperty).toBool());
}

} // namespace
