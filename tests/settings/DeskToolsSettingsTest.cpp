// The Tools page: each row opens its tool through the desk tools it is handed,
// the converter is on a segment of its own, and every switch writes the
// setting's owner, which stores it, and follows changes made elsewhere.

#include "settings/DeskToolsSettings.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/NotchPreferences.h"
#include "dock/model/ProfileTestSupport.h"
#include "recorder/capture/RecordingOptions.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsTestSupport.h"
#include "support/RecordingDeskTools.h"
#include "tools/views/FileConversionPanel.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "support/UtilityServicesSupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A page over a fresh store, with what its notch buttons asked for.
struct Page {
    // Members are built in declaration order and destroyed in reverse, so the order here matters:
    // the harness makes the store, the store feeds the services and preferences below it, and the
    // page comes last. It is therefore destroyed first, while everything it was handed still
    // exists.
    StoreHarness harness;
    DockStore& store = harness.make();
    UtilityServicesOver utility{store};
    OverlayPrivacyController privacy{*store.defaults()};
    RecordingOptions recordingOptions{*store.defaults()};
    RecordingDeskTools tools;
    // The page receives the address of this struct, not the tools themselves, so a test can change
    // what it points at after the page is built.
    DeskToolsAccess access;
    // Each request made through the page's notch callback is appended here in order. Tests that
    // check a single click clear the list first.
    QList<NotchActivity> opened;
    std::unique_ptr<DeskToolsSettings> page;

    // The callback captures this, so a Page has to stay at the address where it was constructed; a
    // moved one would leave the callback appending to the old object.
    Page()
    {
        access.tools = &tools;
        page = std::make_unique<DeskToolsSettings>(store.notchPreferences(), store.appearance(), privacy,
                                                   recordingOptions,
                                                   [this](NotchActivity activity) { opened.append(activity); }, nullptr,
                                                   utility.conversion(), &access);
        // Size and visibility are set up here for every test: isVisible() on a child is true only
        // when its whole parent chain is shown, and simulated mouse clicks need real geometry to
        // land on.
        page->resize(720, 900);
        page->show();
    }

    // Reads the defaults by raw key instead of asking the preference object, so a check through it
    // shows that a value reached storage and not just the owner's memory.
    QVariant stored(const QString& key) const { return store.defaults()->value(key); }
};

// The table is compared with the page's rows index by index, so it fixes their order as well as
// their wording. A row added to the page needs an entry at the same place here.
TEST(DeskToolsSettings, EachRowOpensItsTool)
{
    struct Row {
        const char* title;
        const char* detail;
        const char* symbol;
        // The name RecordingDeskTools notes down when the row's tool is opened.
        const char* call;
    };
    const Row rows[] = {
        {"Clipboard", "Saved text, links and images on this computer.", "doc.on.clipboard", "clipboardHistory"},
        {"Copy text from screen", "Ctrl+Shift+1 · Read the current display and copy text automatically.",
         "text.viewfinder", "fullScreenText"},
        {"Copy text from area", "Ctrl+Shift+2 · Select a rectangle and copy its text. Escape cancels.", "viewfinder",
         "selectedAreaText"},
        {"Screen recorder", "Video-only recording, preview, trim and MP4 export.", "record.circle", "recorder"},
        {"Text from an image or region", "Choose an image or select an area, then review the text.", "viewfinder",
         "textRecognition"},
        {"Local utilities", "Verify file checksums, decode Base64 and convert timestamps.", "wrench.and.screwdriver",
         "localUtilities"},
        {"PDF workbench", "Reorder, rotate, merge and extract pages without changing originals.", "doc.on.doc",
         "pdfWorkbench"},
        {"Teleprompter", "Prepare a private script and read it from the companion notch.", "text.alignleft",
         "teleprompter"},
    };
    Page page;
    const std::vector<DeskToolsSettings::ToolRow>& shown = page.page->toolRows();
    // Must stop the test on a mismatch, because the loop below indexes the page's rows with the
    // table's length.
    ASSERT_EQ(shown.size(), std::size(rows));
    // The row data and the text really on the page are checked separately: a title could be right
    // in toolRows() and still be missing from the widgets.
    const QStringList texts = shownTexts(page.page.get());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const DeskToolsSettings::ToolRow& made = shown[i];
        EXPECT_EQ(made.title, QString::fromUtf8(row.title));
        EXPECT_EQ(made.detail, QString::fromUtf8(row.detail)) << row.title;
        EXPECT_EQ(made.symbol, QString::fromUtf8(row.symbol)) << row.title;
        // The name matching the table is not enough, since both could hold a symbol the catalog
        // does not know.
        EXPECT_TRUE(SymbolCatalog::isKnown(made.symbol)) << row.symbol;
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row.title))) << row.title;
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row.detail))) << row.title;
        ASSERT_NE(made.open, nullptr);
        EXPECT_EQ(made.open->text(), QStringLiteral("Open"));
        // Every button reads just "Open", so the accessible name adds the row title to tell them
        // apart, as in "Open Clipboard".
        EXPECT_EQ(made.open->accessibleName(), QStringLiteral("Open ") + QString::fromUtf8(row.title));
        // Emptied for each row so that the comparison with a one-entry list proves this click made
        // exactly one call. Without it the second row would already find two entries.
        page.tools.calls.clear();
        QTest::mouseClick(made.open, Qt::LeftButton);
        EXPECT_EQ(page.tools.calls, QStringList{QString::fromUtf8(row.call)}) << row.title;
    }
}

// The pointer is cleared only after the page was built with it, so this passes only if the page
// looks at the access struct when the button is clicked and copes with null there. The recorder
// itself still exists and would show a call made through a kept pointer.
TEST(DeskToolsSettings, WithoutDeskToolsNothingOpens)
{
    Page page;
    page.access.tools = nullptr;
    QTest::mouseClick(page.page->toolRows().front().open, Qt::LeftButton);
    EXPECT_TRUE(page.tools.calls.isEmpty());
}

TEST(DeskToolsSettings, SectionsInOrder)
{
    Page page;
    QStringList titles;
    // findChildren walks the object tree, so the order compared is that of the child lists, not of
    // positions on screen. The comparison is of whole lists: a section that is missing, extra or
    // swapped fails it.
    for (const SettingsSection* section : page.page->findChildren<SettingsSection*>())
        titles.append(section->title());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Create and capture"), QStringLiteral("Companion notch"),
                                   QStringLiteral("Recording"), QStringLiteral("Companion features"),
                                   QStringLiteral("Presentation privacy")}));
    // The explanatory texts are looked up as whole strings among the texts shown, so a change of
    // wording on the page has to be repeated here.
    const QStringList texts = shownTexts(page.page.get());
    for (const char* text : {"Music, events, camera, recording and AI usage. Copying text gives a short horizontal "
                             "confirmation.",
                             "Choose your options before starting. Open the recorder for source, preview, trim and "
                             "export.",
                             "Presentation mode hides both overlays locally, including their popovers. Restore them "
                             "from the PierLane status menu.",
                             "Best effort only for other apps. Some screen-sharing tools can still capture visible "
                             "overlays. PierLane’s own recorder excludes this app explicitly."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
}

TEST(DeskToolsSettings, TheConverterSegmentShowsTheStoresConverterAndANewPageStartsOnTheTools)
{
    Page page;
    EXPECT_EQ(page.page->tool(), QStringLiteral("tools"));
    // Segments are looked up by the same strings that tool() returns, so "tools" and "converter"
    // serve as both the key and the current value.
    QAbstractButton* tools = page.page->segment(QStringLiteral("tools"));
    QAbstractButton* converter = page.page->segment(QStringLiteral("converter"));
    // Both pointers are dereferenced from here on, so a missing segment has to end the test.
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(tools->text(), QStringLiteral("Desk tools"));
    EXPECT_EQ(converter->text(), QStringLiteral("File converter"));
    EXPECT_TRUE(page.page->toolsView()->isVisible());
    EXPECT_FALSE(page.page->converter()->isVisible());
    // A screen reader hears the picker as two radio buttons, the shown one checked.
    struct Segment {
        QAbstractButton* button;
        bool checked;
    };
    // The expected states belong to the page as it opens, before any click, so this loop must stay
    // ahead of the first mouseClick below.
    for (const Segment& segment : {Segment{tools, true}, Segment{converter, false}}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(segment.button);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::RadioButton);
        // The state's checked member is a one-bit field; the cast makes it compare and print as a
        // bool.
        EXPECT_EQ(bool(element->state().checked), segment.checked) << segment.button->text().toStdString();
    }

    QTest::mouseClick(converter, Qt::LeftButton);
    EXPECT_EQ(page.page->tool(), QStringLiteral("converter"));
    // Kept so that the pointer can be compared after switching back, which shows the panel is
    // hidden and not rebuilt.
    FileConversionPanel* panel = page.page->converter();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(page.page->toolsView()->isVisible());
    EXPECT_TRUE(panel->embedded());
    EXPECT_FALSE(panel->dropHighlighted());
    // The panel works on the conversion model handed to the page, so it shows the same state as
    // other users of that model.
    EXPECT_EQ(panel->model(), page.utility.conversion());

    // Choosing the converter has to release the tools segment, as the two exclude each other. This
    // is checked before the click that selects it again.
    EXPECT_FALSE(tools->isChecked());
    QTest::mouseClick(tools, Qt::LeftButton);
    EXPECT_EQ(page.page->tool(), QStringLiteral("tools"));
    EXPECT_TRUE(tools->isChecked());
    EXPECT_FALSE(converter->isChecked());
    // The same converter, kept while the other segment shows.
    EXPECT_EQ(page.page->converter(), panel);

    // A second page over the same store, privacy controller and recording options, built while the
    // first still exists. It gets an empty callback and leaves the remaining arguments at their
    // defaults.
    DeskToolsSettings fresh(page.store.notchPreferences(), page.store.appearance(), page.privacy,
                            page.recordingOptions, {});
    EXPECT_EQ(fresh.tool(), QStringLiteral("tools"));
}

// Covers both directions for each switch: the first click must store the opposite of the initial
// value and the second must store the initial value again. "Hide notch in recordings" starts on,
// so it stores false and then true.
TEST(DeskToolsSettings, SwitchesWriteTheirOwnersWhichStoreThem)
{
    struct Row {
        const char* name;
        // A pointer to the page's const getter, which lets one loop drive five different switches.
        SettingsToggle* (DeskToolsSettings::*control)() const;
        // The raw key in the defaults under which the owner stores the setting. Renaming it would
        // lose values users already have, so it is spelled out here.
        const char* key;
        // The state expected over a fresh store, before anything was written.
        bool initial;
    };
    const Row rows[] = {
        {"Show companion notch", &DeskToolsSettings::notchEnabledToggle, "companionNotchEnabled", false},
        {"Hide notch in recordings", &DeskToolsSettings::hideNotchToggle, "recording.hideNotch", true},
        {"Follow mouse", &DeskToolsSettings::followMouseToggle, "recording.followMouse", false},
        {"Automatic zoom", &DeskToolsSettings::autoZoomToggle, "recording.autoZoom", false},
        {"Request capture exclusion", &DeskToolsSettings::captureExclusionToggle, "overlayCaptureExclusion", false},
    };
    for (const Row& row : rows) {
        // A new page and store for every row, so that no switch starts from what an earlier row
        // stored.
        Page page;
        // unique_ptr has no ->* operator, hence get(). The outer parentheses are needed because
        // the call would otherwise bind before ->*.
        SettingsToggle* control = (page.page.get()->*row.control)();
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->text(), QString::fromUtf8(row.name));
        EXPECT_EQ(control->isChecked(), row.initial) << row.name;
        // Uses click() so that the change arrives as a user's would, through the button's own
        // signals, and not by setting the state from code.
        control->click();
        EXPECT_EQ(control->isChecked(), !row.initial) << row.name;
        EXPECT_EQ(page.stored(QString::fromUtf8(row.key)).toBool(), !row.initial) << row.name;
        control->click();
        EXPECT_EQ(page.stored(QString::fromUtf8(row.key)).toBool(), row.initial) << row.name;
    }
}

// Enabling comes before pinning on purpose: click() does nothing on a disabled button, so the pin
// could not be set while the notch is off.
TEST(DeskToolsSettings, KeepExpandedIsStoredAndWaitsForTheNotch)
{
    Page page;
    SettingsToggle* pinned = page.page->notchPinnedToggle();
    EXPECT_EQ(pinned->text(), QStringLiteral("Keep expanded until dismissed"));
    // With the notch off, what needs a shown notch is disabled; the display
    // and the features are not.
    EXPECT_FALSE(pinned->isEnabled());
    EXPECT_FALSE(page.page->openNotchButton()->isEnabled());
    EXPECT_FALSE(page.page->recordingControlsButton()->isEnabled());
    EXPECT_TRUE(page.page->displayPicker()->isEnabled());
    // The feature buttons remain usable with the notch off, unlike the two buttons checked above.
    for (QPushButton* button : page.page->featureButtons())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();

    page.page->notchEnabledToggle()->click();
    EXPECT_TRUE(pinned->isEnabled());
    EXPECT_TRUE(page.page->openNotchButton()->isEnabled());
    pinned->click();
    // The owner and the stored key are checked one after the other, so a failure tells whether the
    // click missed the preference or the preference missed the store.
    EXPECT_TRUE(page.store.notchPreferences().pinned());
    EXPECT_EQ(page.stored(QStringLiteral("companionNotchPinned")).toBool(), true);
}

// Each owner is changed directly and the page is read straight afterwards. The test runs no event
// loop in between, so an update that waited for one would fail.
TEST(DeskToolsSettings, ChangesMadeElsewhereShowAtOnce)
{
    Page page;
    page.store.notchPreferences().setEnabled(true);
    EXPECT_TRUE(page.page->notchEnabledToggle()->isChecked());
    // Enabling the notch has to update more than its own switch: controls that depend on it must
    // become available in the same step.
    EXPECT_TRUE(page.page->notchPinnedToggle()->isEnabled());
    page.recordingOptions.setFollowMouse(true);
    EXPECT_TRUE(page.page->followMouseToggle()->isChecked());
    page.privacy.setPreferCaptureExclusion(true);
    EXPECT_TRUE(page.page->captureExclusionToggle()->isChecked());
    page.privacy.setPresentationMode(true);
    EXPECT_TRUE(page.page->presentationToggle()->isChecked());
}

TEST(DeskToolsSettings, PresentingGoesThroughTheControllersOperation)
{
    Page page;
    // Declared after the page, so it is destroyed before the controller it is registered with.
    QWidget overlay;
    // Shown before the click, so that its being hidden afterwards can only come from presenting.
    overlay.show();
    page.privacy.registerWindow(&overlay);
    SettingsToggle* presenting = page.page->presentationToggle();
    EXPECT_EQ(presenting->text(), QStringLiteral("Hide dock and notch while presenting"));
    EXPECT_FALSE(presenting->isChecked());
    presenting->click();
    EXPECT_TRUE(page.privacy.presentationMode());
    // The operation withdraws the registered overlays; the property alone would not.
    EXPECT_FALSE(overlay.isVisible());
    presenting->click();
    EXPECT_FALSE(page.privacy.presentationMode());
    // Presentation mode is not stored.
    EXPECT_FALSE(page.store.defaults()->contains(QStringLiteral("presentationMode")));
}

TEST(DeskToolsSettings, NotchButtonsOpenTheirTabs)
{
    struct Row {
        const char* title;
        NotchActivity activity;
    };
    // The order matches the list built below: the two named buttons first, then the feature
    // buttons in the page's own order.
    const Row rows[] = {
        {"Open notch", NotchActivity::agenda},
        {"Recording controls", NotchActivity::recording},
        {"Music", NotchActivity::music},
        {"Events", NotchActivity::agenda},
        {"Camera", NotchActivity::camera},
        {"AI usage", NotchActivity::usage},
    };
    Page page;
    // "Open notch" and "Recording controls" are disabled while the notch is off, and a mouse click
    // on a disabled button does not trigger it.
    page.store.notchPreferences().setEnabled(true);
    QList<QPushButton*> buttons{page.page->openNotchButton(), page.page->recordingControlsButton()};
    for (QPushButton* button : page.page->featureButtons())
        buttons.append(button);
    // Guards rows[i] in the loop, which runs over the number of buttons. The cast makes both sides
    // signed.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(rows[i].title));
        // Cleared each time so that one click is matched against one request. "Open notch" and
        // "Events" both ask for the agenda, so only the title check tells these two rows apart.
        page.opened.clear();
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        EXPECT_EQ(page.opened, QList<NotchActivity>{rows[i].activity}) << rows[i].title;
    }
}

TEST(DeskToolsSettings, DisplayPickerListsAutomaticThenTheScreens)
{
    Page page;
    QComboBox* picker = page.page->displayPicker();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The automatic choice takes index 0, so the first screen sits at index 1; with one screen
    // connected the picker has two items.
    ASSERT_EQ(picker->count(), 1 + screens.size());
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Automatic · built-in first"));
    // Zero is the id that means automatic, both as item data and in the stored preference.
    EXPECT_EQ(picker->itemData(0).value<quint32>(), 0u);
    EXPECT_EQ(picker->currentIndex(), 0);
    // Needed before front(), which must not be called on an empty list.
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(picker->itemText(1), screens.front()->name());

    picker->setCurrentIndex(1);
    // The id is computed with the preference's own function, because its value depends on the
    // screens of the machine running the test.
    const quint32 chosen = NotchPreferences::id(screens.front());
    EXPECT_EQ(page.store.notchPreferences().displayID(), chosen);
    EXPECT_EQ(page.stored(QStringLiteral("companionNotchDisplay")).value<quint32>(), chosen);
    // Going back to automatic writes 0 over the earlier screen id.
    picker->setCurrentIndex(0);
    EXPECT_EQ(page.stored(QStringLiteral("companionNotchDisplay")).value<quint32>(), 0u);

    // A display that is no longer connected matches no item.
    page.store.notchPreferences().setDisplayID(chosen + 1);
    // An index of -1 is how QComboBox shows no selection. Falling back to item 0 would claim that
    // automatic is chosen while another id is stored.
    EXPECT_EQ(picker->currentIndex(), -1);
}

// Builds the page by way of the registry and the settings window's content, not directly as the
// other tests do, so the registration itself is exercised.
TEST(DeskToolsSettings, TheRegisteredPageIsTheSettingsWindowsToolsPage)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    OverlayPrivacyController privacy(*store.defaults());
    RecordingOptions recordingOptions(*store.defaults());
    SettingsPageRegistry pages;
    // Captured by reference in the callback below, so it has to be declared before the content
    // whose page may call it.
    QList<NotchActivity> opened;
    // Registration has to come before the content is built, because the content takes its page
    // from the registry.
    DeskToolsSettings::registerPage(pages, privacy, recordingOptions, [&](NotchActivity activity) { opened.append(activity); });
    SettingsPageContent content(store, SettingsPage::tools, std::nullopt, false, pages, nullptr, nullptr,
                                withSessionServices(store));
    // Gives null when the content holds some other kind of page, which the assertion below turns
    // into a clear failure.
    auto* page = qobject_cast<DeskToolsSettings*>(content.pageView());
    ASSERT_NE(page, nullptr);
    // The first feature button is "Music". The notch was never enabled here, which this button
    // does not need.
    QTest::mouseClick(page->featureButtons().front(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<NotchActivity>{NotchActivity::music});
}

TEST(DeskToolsSettings, LegibleWhenDrawn)
{
    Page page;
    // Taller than the 900 points the other tests use, so that more of the page fits into the
    // picture.
    page.page->resize(720, 1400);
    const QImage picture = page.page->grab().toImage();
    // Saved before the check, so the picture is there to look at when the check fails.
    saveSnapshot(picture, QStringLiteral("tools-page.png"));
    // Text, symbols and controls on the page's surface: far from blank.
    EXPECT_GT(distinctColours(picture), 20);
}

} // namespace
