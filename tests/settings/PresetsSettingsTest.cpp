// The Presets page: the heading, the starting configurations (asking first
// while a profile is active), saving, switching, customising, renaming,
// duplicating and deleting profiles, each reaching the saved document.
#include "settings/PresetsSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/ProfileTestSupport.h"
#include "widgets/kit/SettingsPage.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Each test gets its own fixture object and so its own store. Pages are locals of the test body,
// so they are destroyed before the store they refer to.
class PresetsSettingsTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store = makeStore();

    // Names only the rows that are built, in page order. It matches storedNames() only when the
    // page is tall enough to have built a row for each profile.
    QStringList rowNames(const PresetsSettings& page) const
    {
        QStringList names;
        for (const QWidget* row : page.profileRows())
            names.append(PresetsSettings::rowName(row));
        return names;
    }
    QStringList storedNames() const
    {
        QStringList names;
        for (const SavedPreset& preset : store->presets())
            names.append(preset.name);
        return names;
    }
    // The profile names in the saved document.
    QStringList documentNames() const
    {
        // A document without the list gives an empty result rather than a failure, so a check that
        // a name is absent passes there too.
        QStringList names;
        for (const QJsonValue& preset : readDocumentObject().value(QStringLiteral("presets")).toArray())
            names.append(preset[QStringLiteral("name")].toString());
        return names;
    }
    // Finds the first built row with this name, or null. A profile scrolled out of view may have
    // no row, and names can repeat, so callers use it on a tall page and with names that are
    // unique at that moment.
    QWidget* row(const PresetsSettings& page, const QString& name) const
    {
        for (QWidget* candidate : page.profileRows())
            if (PresetsSettings::rowName(candidate) == name)
                return candidate;
        return nullptr;
    }
    // Null means the row's menu has no entry with exactly this text, which is how the tests check
    // that an action is not offered.
    QAction* entry(const QWidget* row, const QString& text) const
    {
        for (QAction* action : PresetsSettings::rowMenu(row))
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // On screen and tall enough for every row: the list builds the rows in
    // view.
    static void present(PresetsSettings& page, int height = 2000)
    {
        page.resize(900, height);
        page.show();
        settle();
    }
    // The list builds on the turn after a layout.
    static void settle()
    {
        // One pass may handle only the layout, with the building queued behind it; further passes
        // let that queued work run before a test looks at the rows.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void leaveNoProfileActive()
    {
        // Saving makes the new profile the active one, and deleting the active one leaves none
        // selected. The ASSERT returns only from this helper, not from the calling test, although
        // the failure is still recorded.
        store->savePreset(QStringLiteral("Scratch"));
        store->deletePreset(*store->activePresetID());
        ASSERT_FALSE(store->activePresetID());
    }
};

} // namespace

TEST_F(PresetsSettingsTest, WithoutAnActiveProfileTheStarterAppliesAtOnce)
{
    // The page is built after the active profile is gone, so its first heading already has to show
    // the fallback title.
    leaveNoProfileActive();
    PresetsSettings page(*store);
    present(page);
    EXPECT_EQ(page.heading()->text(), QStringLiteral("Editing My dock"));
    for (const QWidget* each : page.profileRows())
        EXPECT_EQ(PresetsSettings::rowSwitch(each)->text(), QStringLiteral("Switch"));
    const QList<PresetsSettings::Starter>& starters = PresetsSettings::starters();
    // Fatal, because the lines below index the list.
    ASSERT_EQ(starters.size(), 3);
    EXPECT_EQ(starters[0].title, QStringLiteral("Simple"));
    EXPECT_EQ(starters[1].title, QStringLiteral("Expanded"));
    EXPECT_EQ(starters[2].title, QStringLiteral("Compact"));

    // Index 1 is Expanded. The result is read straight after the click with no event loop turn
    // between, so the starter has to apply within the click itself.
    page.starterButtons().at(1)->click();
    EXPECT_EQ(page.starterQuestion(), nullptr);
    // Normalised on the way in: the retired apps widget is left out.
    EXPECT_EQ(widgetKinds(store->configuration()),
              (QList<WidgetKind>{WidgetKind::clock, WidgetKind::weather, WidgetKind::activity, WidgetKind::music,
                                 WidgetKind::focus, WidgetKind::calendar, WidgetKind::files}));
}

TEST_F(PresetsSettingsTest, AStarterAsksFirstWhileAProfileIsActiveNamingIt)
{
    // Saving also activates Studio, which is what makes the page ask. The id is kept to show at
    // the end that the same profile is still selected.
    store->savePreset(QStringLiteral("Studio"));
    const QUuid studio = *store->activePresetID();
    const DockConfiguration before = store->configuration();
    PresetsSettings page(*store);
    present(page);
    page.starterButtons().at(2)->click();
    // Index 2, Compact, was clicked, yet the live layout must stay equal to the copy taken before
    // the page existed.
    EXPECT_EQ(store->configuration(), before) << "nothing changes before the answer";
    QMessageBox* question = page.starterQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().contains(QStringLiteral("Studio")));
    EXPECT_TRUE(question->text().contains(QStringLiteral("Compact")));

    question->button(QMessageBox::Cancel)->click();
    QTest::qWait(0);
    // The explicit save comes after the cancelled question so that a pending change to the layout
    // would show up in the active profile. Studio was saved last, so it is the back of the list.
    store->save();
    EXPECT_EQ(store->configuration(), before);
    EXPECT_EQ(store->presets().back().configuration, before) << "the profile keeps its layout";

    page.starterButtons().at(2)->click();
    question = page.starterQuestion();
    ASSERT_NE(question, nullptr);
    QAbstractButton* apply = nullptr;
    // The button is looked up by its caption. A changed caption leaves the pointer null and stops
    // the test at the assertion below, before the click.
    for (QAbstractButton* button : question->buttons())
        if (button->text() == QStringLiteral("Apply"))
            apply = button;
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_EQ(widgetKinds(store->configuration()),
              (QList<WidgetKind>{WidgetKind::clock, WidgetKind::focus, WidgetKind::music}));
    // The layout is now Compact's three widgets, but Studio's id stays active: applying a starter
    // edits the live dock under the current profile.
    EXPECT_EQ(store->activePresetID(), std::optional<QUuid>(studio)) << "no profile is made or selected";
}

TEST_F(PresetsSettingsTest, SavingNeedsAName)
{
    PresetsSettings page(*store);
    present(page);
    // The list before any typing is the reference for both later checks that nothing was stored.
    const QStringList before = storedNames();
    struct Case {
        const char* name;
        QString typed;
        bool enabled;
    };
    // The button's own check counts spaces and tabs as empty but lets line breaks through. So an
    // enabled button does not promise a save; the store has the last word, as the steps after the
    // loop show.
    const Case cases[] = {
        {"empty", QString(), false},
        {"spaces and tabs", QStringLiteral(" \t "), false},
        {"line breaks only", QStringLiteral("\n\n"), true},
        {"a name", QStringLiteral("Desk"), true},
    };
    for (const Case& c : cases) {
        page.nameField()->setText(c.typed);
        EXPECT_EQ(page.saveButton()->isEnabled(), c.enabled) << c.name;
    }
    // Line breaks only: the field clears and the store saves nothing.
    page.nameField()->setText(QStringLiteral("\n\n"));
    page.saveButton()->click();
    EXPECT_TRUE(page.nameField()->text().isEmpty());
    // The click was accepted and the field emptied, yet the list of profiles is unchanged: the
    // store turned the name down by itself.
    EXPECT_EQ(storedNames(), before);
    // Return in the field saves nothing.
    page.nameField()->setText(QStringLiteral("Desk"));
    // The name is valid here and the button is enabled, so only the key press is being tested:
    // saving takes a click.
    QTest::keyClick(page.nameField(), Qt::Key_Return);
    EXPECT_EQ(storedNames(), before);
}

TEST_F(PresetsSettingsTest, SaveDuplicateAndDeleteReachTheDocument)
{
    PresetsSettings page(*store);
    present(page);
    // The field holds 74 characters: 70 letters between two pairs of spaces. Expecting 60 letters
    // fixes the order, trim first and then cut. Cutting first would keep the two leading spaces
    // and leave only 58 letters.
    page.nameField()->setText(QStringLiteral("  ") + QString(70, QLatin1Char('x')) + QStringLiteral("  "));
    page.saveButton()->click();
    const QString cut(60, QLatin1Char('x'));
    EXPECT_EQ(storedNames().back(), cut);
    // The document is read right after the click, with no explicit save() in the test, so saving a
    // profile has to write it out by itself.
    EXPECT_EQ(documentNames().back(), cut);
    EXPECT_TRUE(page.nameField()->text().isEmpty());
    EXPECT_EQ(page.heading()->text(), QStringLiteral("Editing ") + cut);
    ASSERT_NE(row(page, cut), nullptr);
    EXPECT_EQ(PresetsSettings::rowSwitch(row(page, cut))->text(), QStringLiteral("Active"));
    // Rows follow the store's order, and with the tall page this also proves that the new profile
    // got its row without the page being reopened.
    EXPECT_EQ(rowNames(page), storedNames());

    // Duplicating a starter appends a deletable copy; the active one stays.
    const std::optional<QUuid> active = store->activePresetID();
    QWidget* home = row(page, QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(entry(home, QStringLiteral("Delete")), nullptr) << "starters offer no Delete";
    entry(home, QStringLiteral("Duplicate"))->trigger();
    // The copy goes to the end of the list, behind the profile saved above, and takes its name
    // from the source plus "copy".
    EXPECT_EQ(storedNames().back(), QStringLiteral("Home copy"));
    EXPECT_EQ(documentNames().back(), QStringLiteral("Home copy"));
    EXPECT_EQ(store->activePresetID(), active);
    // Gives the list a turn of the event loop to follow the store. Rows are looked up afresh after
    // each such turn instead of reusing earlier pointers.
    QTest::qWait(0);
    QWidget* copy = row(page, QStringLiteral("Home copy"));
    ASSERT_NE(copy, nullptr);
    // The copy of a starter is an ordinary profile: unlike its source, it offers Delete.
    ASSERT_NE(entry(copy, QStringLiteral("Delete")), nullptr);
    entry(copy, QStringLiteral("Delete"))->trigger();
    EXPECT_FALSE(documentNames().contains(QStringLiteral("Home copy")));

    // Deleting the active profile leaves none active; the live dock stays.
    const DockConfiguration live = store->configuration();
    QTest::qWait(0);
    entry(row(page, cut), QStringLiteral("Delete"))->trigger();
    EXPECT_FALSE(store->activePresetID());
    EXPECT_FALSE(documentNames().contains(cut));
    // With no profile left to name, the heading falls back to the same title as on a page opened
    // without one.
    EXPECT_EQ(page.heading()->text(), QStringLiteral("Editing My dock"));
    EXPECT_EQ(store->configuration(), live);
}

TEST_F(PresetsSettingsTest, SwitchAndCustomize)
{
    PresetsSettings page(*store);
    present(page);
    // Stays empty until the handler runs, so a value also proves that the handler was called.
    std::optional<SettingsPage> shown;
    QWidget* work = row(page, QStringLiteral("Work"));
    ASSERT_NE(work, nullptr);
    // Without a handler Customize only switches.
    PresetsSettings::rowCustomize(work)->click();
    EXPECT_EQ(store->currentProfileName(), QStringLiteral("Work"));
    // The parameter hides the outer page inside the lambda. The handler writes to a local through
    // a reference, so it is only meant to be called while this test body runs.
    store->showSettings = [&](SettingsPage page) { shown = page; };
    QTest::qWait(0);
    // Work is already active from the first click, so this checks that Customize still opens the
    // widgets page when there is nothing to switch.
    PresetsSettings::rowCustomize(row(page, QStringLiteral("Work")))->click();
    EXPECT_EQ(shown, std::optional<SettingsPage>(SettingsPage::widgets));
    QTest::qWait(0);
    PresetsSettings::rowSwitch(row(page, QStringLiteral("Home")))->click();
    EXPECT_EQ(store->currentProfileName(), QStringLiteral("Home"));
    EXPECT_EQ(page.heading()->text(), QStringLiteral("Editing Home"));
}

TEST_F(PresetsSettingsTest, RenameKeepsTheOldNameForABlankOne)
{
    // The new profile is appended, so it is both the last stored one and, on this tall page, the
    // last row. The loop relies on that instead of searching by name.
    store->savePreset(QStringLiteral("Desk"));
    PresetsSettings page(*store);
    present(page);
    struct Case {
        const char* name;
        QString typed;
        bool save;
        QString after;
    };
    // The cases run in turn on the same profile, each starting from the name the one before left.
    // The case that really changes the name therefore has to come last.
    const Case cases[] = {
        {"a blank name keeps the old one", QStringLiteral("   "), true, QStringLiteral("Desk")},
        {"cancel keeps the old one", QStringLiteral("Lab"), false, QStringLiteral("Desk")},
        {"a name may repeat another", QStringLiteral("Home"), true, QStringLiteral("Home")},
    };
    // Taken once before the loop: the id must stay the same through the renames, as it is what
    // tells the profile apart once its name repeats another's.
    const QUuid id = store->presets().back().id;
    for (const Case& c : cases) {
        QTest::qWait(0);
        QWidget* target = page.profileRows().back();
        entry(target, QStringLiteral("Rename…"))->trigger();
        ASSERT_NE(page.renameAlert(), nullptr) << c.name;
        EXPECT_EQ(page.renamingProfile(), std::optional<QUuid>(id));
        EXPECT_EQ(page.renameField()->text(), PresetsSettings::rowName(target)) << "starts from the name";
        page.renameField()->setText(c.typed);
        // The alert's buttons are matched by caption, so a case goes through the same Save or
        // Cancel click as a user would.
        auto* buttons = page.renameAlert()->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons())
            if (button->text() == (c.save ? QStringLiteral("Save") : QStringLiteral("Cancel")))
                button->click();
        // Either answer has to end the renaming, otherwise the next case would start with a
        // profile still marked as being renamed.
        EXPECT_FALSE(page.renamingProfile()) << c.name;
        EXPECT_EQ(store->presets().back().name, c.after) << c.name;
    }
}

TEST_F(PresetsSettingsTest, TheSummaryTruncatesTheHeight)
{
    DockConfiguration configuration = DockConfiguration::standard();
    // Rounding would give 65; the expected text has 64, so the fraction is dropped.
    configuration.height = 64.9;
    EXPECT_EQ(PresetsSettings::summary(configuration), QStringLiteral("4 widgets · 64 pt"));
    // An empty dock still gets a count, and zero takes the plural form.
    configuration.widgets.clear();
    configuration.height = 44;
    EXPECT_EQ(PresetsSettings::summary(configuration), QStringLiteral("0 widgets · 44 pt"));
}

TEST_F(PresetsSettingsTest, TheProfileListBuildsTheRowsThatScrollIntoView)
{
    for (int i = 0; i < 40; ++i)
        store->savePreset(QStringLiteral("Profile %1").arg(i));
    // Counts the starters as well as the 40 saved here, so the comparisons below do not depend on
    // how many starters there are.
    const qsizetype profiles = store->presets().size();
    PresetsSettings page(*store);
    // The page has not been shown yet, so it has no visible area to fill with rows.
    EXPECT_TRUE(page.profileRows().isEmpty()) << "nothing is built off screen";
    present(page, 700);

    // Every profile holds its place, so the page scrolls the whole list.
    ASSERT_EQ(page.profileSlots().size(), profiles);
    const QList<QWidget*> first = page.profileRows();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), profiles / 2) << "only the rows in view are built";
    EXPECT_EQ(PresetsSettings::rowName(first.front()), store->presets().front().name);
    // The last slot has no row yet but must already be as tall as a built one. Otherwise the
    // scroll range would change as rows are filled in.
    const int rowHeight = first.front()->height();
    EXPECT_EQ(page.profileSlots().back()->height(), rowHeight);

    // Jumps straight to the end, so the rows in the middle never come into view. That is why fewer
    // rows than profiles are expected afterwards.
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    settle();
    const QList<QWidget*> rows = page.profileRows();
    EXPECT_EQ(PresetsSettings::rowName(rows.back()), store->presets().back().name);
    // Compares widget pointers, not names: the first row has to be the same object, not one built
    // again.
    EXPECT_EQ(rows.front(), first.front()) << "a built row stays";
    EXPECT_LT(rows.size(), profiles) << "the rows scrolled past are not all built";
}
