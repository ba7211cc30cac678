/*
 * Drives the quick actions palette with synthetic key, mouse, hover and input method events and
 * checks the selection, the rows, the footer, the notifications and what gets opened. Tests build
 * a PaletteHarness, present the palette through it and then act on the palette or on the state
 * around it: the store, the privacy controller, the notifications or the anchor. Results come back
 * through lists that the harness fills from callbacks, so a test can also check that something did
 * not happen. References to the palette hold only while it is presented; a close ends them.
 */
#include "dock/view/CompanionQuickActionsPopover.h"
#include "dock/view/CompanionQuickActionsPresentation.h"

#include "clipboard/views/ClipboardSearchField.h"
#include "dock/model/ProfileTestSupport.h"
#include "platform/PermissionFocusSession.h"
#include "platform/SystemAppearance.h"
#include "support/RecordingDeskTools.h"
#include "widgets/OverlayPrivacyController.h"

#include <QApplication>
#include <QHoverEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using A = CompanionQuickAction;

// A palette attached to a plain anchor over a fresh store; the notifications
// it posts, the host's choices and the tools it opened are written down.
struct PaletteHarness {
    // The appearance is filled in and handed to the store harness before make(), so the store is
    // created with it in place. The tools are likewise set in access before the presentation
    // receives its address.
    explicit PaletteHarness(CompanionQuickActionsOrigin origin = CompanionQuickActionsOrigin::dock,
                            bool darkSystem = false)
    {
        AppearanceSettings settings;
        settings.dark = darkSystem;
        appearance.set(settings);
        harness.appearance = &appearance;
        store = &harness.make();
        access.tools = &tools;
        // Returning true reports the notch tab as opened. A test that sets this handler to null
        // gets the refusal path instead.
        store->companionOpenHandler = [this](NotchActivity activity, bool) {
            opened.append(rawValue(activity));
            return true;
        };
        anchor.resize(120, 24);
        // The anchor has to be on screen: hiding it closes the palette, and the popup's position
        // is measured against it.
        anchor.show();
        presentation = new CompanionQuickActionsPresentation(
            store, &access, origin, &anchor,
            [this](A action) {
                // Called after the palette closed.
                EXPECT_FALSE(presentation->isPresented());
                // Raw values are kept so a failed comparison prints readable names.
                chosen.append(rawValue(action));
            },
            &privacy);
        QObject::connect(&harness.notifications, &AppNotifications::posted,
                         [this](const QString& name, const QVariant& object, const QVariantMap& info) {
                             // Other notifications travel through the same object, for example the
                             // space transition that one test posts, and must not end up in the
                             // list.
                             if (name != QLatin1String("PierLane.companionQuickActionsVisibility"))
                                 return;
                             EXPECT_EQ(object.value<QObject*>(), store);
                             // Exactly the two entries read below, open and origin, are expected.
                             // With open true and origin "dock" the recorded text is "open dock".
                             EXPECT_EQ(info.size(), 2);
                             visibility.append(QStringLiteral("%1 %2").arg(
                                 info.value(QStringLiteral("open")).toBool() ? "open" : "closed",
                                 info.value(QStringLiteral("origin")).toString()));
                         });
    }

    // The palette goes first: closing, it still reports to the lists below.
    ~PaletteHarness() { delete presentation; }

    // Presents the palette and returns it. The reference belongs to this opening only, so call
    // open() again after a close instead of reusing the old one.
    CompanionQuickActionsPopover& open()
    {
        presentation->setPresented(true);
        EXPECT_NE(presentation->palette(), nullptr);
        return *presentation->palette();
    }

    // Looks the field up through the current palette on each call, so it may only be used while
    // the palette is presented.
    QLineEdit* field() { return presentation->palette()->searchField()->lineEdit(); }

    // Titles in the order the rows are listed; the search test relies on that order as well as on
    // the content.
    QStringList rowTitles()
    {
        QStringList list;
        for (CompanionQuickActionsRow* row : presentation->palette()->rows())
            list.append(title(row->action()));
        return list;
    }

    // Sends every key to the search field, even arrows, Return and Escape, because the palette
    // must react to them while the text field has the input.
    void key(int key) { QTest::keyClick(field(), Qt::Key(key)); }

    // Declaration order matters here: members are destroyed in reverse, so the appearance outlives
    // the harness that points to it, and the defaults exist before the privacy controller that
    // takes them.
    MemorySystemAppearance appearance;
    StoreHarness harness;
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy{privacyDefaults};
    DockStore* store = nullptr;
    RecordingDeskTools tools;
    DeskToolsAccess access;
    QWidget anchor;
    // Does not own the presentation, hence the delete in the destructor. It turns null when a test
    // deletes the object itself, and that later delete then does nothing.
    QPointer<CompanionQuickActionsPresentation> presentation;
    // Holds raw values of notch tabs, such as "Mirror", while the next list holds raw values of
    // actions, such as "mirror".
    QStringList opened;
    QStringList chosen;
    QStringList visibility;
};

} // namespace

TEST(CompanionQuickActionsPalette, OpensFreshWithEveryOfferedActionAndTheKeyHints)
{
    PaletteHarness h;
    CompanionQuickActionsPopover& palette = h.open();
    EXPECT_EQ(h.visibility, QStringList{"open dock"});
    EXPECT_TRUE(h.presentation->popup()->isVisible());
    EXPECT_TRUE(h.privacy.isRegistered(h.presentation->popup()));
    EXPECT_EQ(palette.objectName(), "companion-quick-actions");
    EXPECT_EQ(palette.width(), 328);
    EXPECT_EQ(h.rowTitles().size(), 13);
    // A fresh opening selects nothing, although typing or clearing the search later selects the
    // first row.
    EXPECT_EQ(palette.selection(), std::nullopt);
    for (CompanionQuickActionsRow* row : palette.rows()) {
        EXPECT_FALSE(row->isSelected());
        EXPECT_FALSE(row->markShown());
        EXPECT_EQ(row->height(), 43);
        EXPECT_EQ(row->objectName(), QStringLiteral("companion-action-") + rawValue(row->action()));
        EXPECT_EQ(row->accessibleName(), title(row->action()));
        EXPECT_EQ(row->accessibleDescription(), detail(row->action()));
    }
    EXPECT_EQ(palette.footerTexts(), (QStringList{"↑ ↓  Navigate", "↵  Open", "esc  Close"}));
    EXPECT_EQ(h.field()->placeholderText(), "Search actions…");
    EXPECT_EQ(h.field()->accessibleName(), "Search quick actions");
    EXPECT_EQ(h.field()->objectName(), "companion-quick-actions-search");
    EXPECT_EQ(palette.closeButton()->accessibleName(), "Close quick actions");
    EXPECT_EQ(palette.closeButton()->toolTip(), "Close · Escape");
    // The trailing marks: an arrow up-right for windows, up for notch tabs.
    EXPECT_EQ(palette.row(A::pdf)->markSymbol(), "arrow.up.right");
    EXPECT_EQ(palette.row(A::music)->markSymbol(), "arrow.up");

    // Closed and opened again: nothing of the last opening is kept.
    h.key(Qt::Key_P);
    // The field held a typed "p" at this point, so the empty query below shows that the text was
    // dropped and not merely never entered.
    h.presentation->setPresented(false);
    CompanionQuickActionsPopover& again = h.open();
    EXPECT_EQ(again.query(), QString());
    EXPECT_EQ(again.selection(), std::nullopt);
    EXPECT_EQ(h.visibility, (QStringList{"open dock", "closed dock", "open dock"}));
}

TEST(CompanionQuickActionsPalette, ArrowKeysMoveAndStopAtTheEnds)
{
    // With nothing selected, Down starts at the first action and Up at the last. Down then Up
    // stays on music because there is no wrapping, while Up twice goes from presentationPDF to
    // editScript just before it.
    const struct {
        QList<int> keys;
        std::optional<A> expected;
    } cases[] = {
        {{Qt::Key_Down}, A::music},
        {{Qt::Key_Up}, A::presentationPDF},
        {{Qt::Key_Down, Qt::Key_Up}, A::music},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, A::mirror},
        {{Qt::Key_Up, Qt::Key_Down}, A::presentationPDF},
        {{Qt::Key_Up, Qt::Key_Up}, A::editScript},
    };
    for (const auto& c : cases) {
        // A new palette for each case, so that no selection carries over from the previous key
        // sequence.
        PaletteHarness h;
        CompanionQuickActionsPopover& palette = h.open();
        for (int key : c.keys)
            h.key(key);
        EXPECT_EQ(palette.selection(), c.expected);
        // Compares every row, which also catches an old row that stays highlighted after the
        // selection has moved on.
        for (CompanionQuickActionsRow* row : palette.rows())
            EXPECT_EQ(row->isSelected(), row->action() == c.expected);
    }
}

TEST(CompanionQuickActionsPalette, TypingNarrowsAndSelectsTheFirstResult)
{
    PaletteHarness h;
    CompanionQuickActionsPopover& palette = h.open();
    QTest::keyClicks(h.field(), QStringLiteral("pdf"));
    EXPECT_EQ(palette.query(), "pdf");
    // "File converter" has no "pdf" in its title, so the search covers more than the titles.
    EXPECT_EQ(h.rowTitles(), (QStringList{"PDF Workbench", "File converter", "Presentations to PDF"}));
    // The first result is selected without an arrow key, so the next Down lands on the second one,
    // the converter.
    EXPECT_EQ(palette.selection(), A::pdf);
    EXPECT_EQ(palette.results()->verticalScrollBar()->value(), 0);
    h.key(Qt::Key_Down);
    EXPECT_EQ(palette.selection(), A::converter);

    // No results: the empty state, no selection, Return does nothing.
    QTest::keyClicks(h.field(), QStringLiteral("zz"));
    // The keys were added to the text already there, so the query is now "pdfzz".
    EXPECT_TRUE(palette.rows().isEmpty());
    ASSERT_NE(palette.emptyState(), nullptr);
    EXPECT_EQ(palette.selection(), std::nullopt);
    h.key(Qt::Key_Return);
    EXPECT_TRUE(h.presentation->isPresented());
    EXPECT_TRUE(h.tools.calls.isEmpty());
    // The labels are collected first and then searched, so the check does not depend on their
    // order or on other labels in the empty state.
    QStringList texts;
    for (QLabel* label : palette.emptyState()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("No matching actions"));
    EXPECT_TRUE(texts.contains("Try “camera”, “PDF”, or “text”."));

    // "Clear search" empties the query and the field and brings every action back.
    ASSERT_NE(palette.clearSearchButton(), nullptr);
    palette.clearSearchButton()->click();
    EXPECT_EQ(palette.query(), QString());
    EXPECT_EQ(h.field()->text(), QString());
    EXPECT_EQ(h.rowTitles().size(), 13);
    // Clearing counts as a change of the query and therefore selects the first of all the actions,
    // unlike a fresh opening.
    EXPECT_EQ(palette.selection(), A::music);
}

TEST(CompanionQuickActionsPalette, ReturnCarriesTheSelectionOutAndCloses)
{
    PaletteHarness h;
    h.open();
    QTest::keyClicks(h.field(), QStringLiteral("utilities"));
    h.key(Qt::Key_Return);
    // This action goes to the desk tools, not through companionOpenHandler, and typing had already
    // selected it, so Return alone is enough.
    EXPECT_EQ(h.tools.calls, QStringList{"localUtilities"});
    EXPECT_EQ(h.chosen, QStringList{"utilities"});
    EXPECT_FALSE(h.presentation->isPresented());
    // Closing also drops the popup, so code that runs after a choice must not reach into it.
    EXPECT_EQ(h.presentation->popup(), nullptr);
    EXPECT_EQ(h.visibility, (QStringList{"open dock", "closed dock"}));
}

TEST(CompanionQuickActionsPalette, InputMethodKeepsItsKeysWhileComposing)
{
    PaletteHarness h;
    CompanionQuickActionsPopover& palette = h.open();
    // Preedit text is shown in the field but not yet part of it. Until it is committed, the input
    // method needs the arrows, Return and Escape for its own candidates.
    QInputMethodEvent composing(QStringLiteral("k"), {});
    QApplication::sendEvent(h.field(), &composing);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape})
        h.key(key);
    EXPECT_EQ(palette.selection(), std::nullopt);
    EXPECT_TRUE(h.presentation->isPresented());
    EXPECT_TRUE(h.tools.calls.isEmpty());

    // An empty preedit together with a commit string ends the composition. The query becomes
    // "text" and not "ktext", because the "k" was never committed.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("text"));
    QApplication::sendEvent(h.field(), &committed);
    EXPECT_EQ(palette.query(), "text");
    EXPECT_EQ(palette.selection(), A::ocr);
    // The arrows belong to the palette again as soon as the composition is over.
    h.key(Qt::Key_Down);
    EXPECT_EQ(palette.selection(), A::utilities);
}

TEST(CompanionQuickActionsPalette, RefusedActionShowsTheFailureUntilTheQueryChanges)
{
    PaletteHarness h;
    h.store->companionOpenHandler = nullptr; // no notch to open
    CompanionQuickActionsPopover& palette = h.open();
    QTest::keyClicks(h.field(), QStringLiteral("camera"));
    h.key(Qt::Key_Return);
    // A refusal keeps the palette open and does not call the host's choice callback, so the user
    // can pick something else.
    EXPECT_TRUE(h.presentation->isPresented());
    EXPECT_TRUE(h.chosen.isEmpty());
    // The message takes the place of all three key hints.
    EXPECT_EQ(palette.footerTexts(), QStringList{"This action is unavailable right now. Try again shortly."});
    // A single space is enough of a change to remove the failure and bring the three hints back.
    QTest::keyClicks(h.field(), QStringLiteral(" "));
    EXPECT_EQ(palette.failure(), std::nullopt);
    EXPECT_EQ(palette.footerTexts().size(), 3);
}

TEST(CompanionQuickActionsPalette, PointerHighlightsAndClicksChoose)
{
    PaletteHarness h;
    CompanionQuickActionsPopover& palette = h.open();
    CompanionQuickActionsRow* row = palette.row(A::recorder);
    ASSERT_NE(row, nullptr);
    // The old position (19, 20) differs from the new one (20, 20), so the event describes a
    // pointer that really moved.
    QHoverEvent move(QEvent::HoverMove, QPointF(20, 20), QPointF(20, 20), QPointF(19, 20));
    QApplication::sendEvent(row, &move);
    EXPECT_EQ(palette.selection(), A::recorder);
    EXPECT_TRUE(row->isSelected());
    EXPECT_TRUE(row->markShown());
    EXPECT_EQ(row->accessibilityValue(), "Selected");
    // Clicks a row other than the highlighted one: the clicked row decides, and the recorder
    // selected above is not opened.
    QTest::mouseClick(palette.row(A::mirror), Qt::LeftButton);
    EXPECT_EQ(h.opened, QStringList{"Mirror"});
    EXPECT_EQ(h.chosen, QStringList{"mirror"});
    EXPECT_FALSE(h.presentation->isPresented());
}

TEST(CompanionQuickActionsPalette, RowsAreDisabledWhileTheCompanionCannotBeUsed)
{
    PaletteHarness h;
    // The session lasts until the end of the test and is destroyed before the harness it refers
    // to, because it is declared after it.
    PermissionFocusSession request(h.store->permissionHandoff(), h.harness.notifications);
    // The request's start closes a palette; one opened during it is disabled.
    CompanionQuickActionsPopover& palette = h.open();
    for (CompanionQuickActionsRow* row : palette.rows())
        EXPECT_FALSE(row->isEnabled());
    // A click on a disabled row neither opens the tool nor closes the palette.
    QTest::mouseClick(palette.row(A::pdf), Qt::LeftButton);
    EXPECT_TRUE(h.tools.calls.isEmpty());
    EXPECT_TRUE(h.presentation->isPresented());
}

TEST(CompanionQuickActionsPalette, CurrentTabShowsItsCheckmark)
{
    PaletteHarness h;
    // The camera tab corresponds to the mirror action, which is why that row becomes the current
    // one below.
    h.store->setNotchPresentation(true, NotchActivity::camera);
    CompanionQuickActionsPopover& palette = h.open();
    h.key(Qt::Key_Down); // Music selected
    CompanionQuickActionsRow* mirror = palette.row(A::mirror);
    EXPECT_TRUE(mirror->isCurrent());
    EXPECT_FALSE(mirror->isSelected());
    // Being current is enough to show the mark, without selection, and the checkmark then replaces
    // the usual arrow.
    EXPECT_TRUE(mirror->markShown());
    EXPECT_EQ(mirror->markSymbol(), "checkmark");
    EXPECT_EQ(mirror->accessibilityValue(), "Current panel");
    for (CompanionQuickActionsRow* row : palette.rows()) {
        if (row != mirror) {
            EXPECT_FALSE(row->isCurrent()) << title(row->action()).toStdString();
        }
    }
}

TEST(CompanionQuickActionsPalette, ClosesOnTheEventsThatMustNotBeCovered)
{
    const struct {
        const char* what;
        std::function<void(PaletteHarness&)> happen;
    } cases[] = {
        {"space", [](PaletteHarness& h) { h.harness.notifications.post(QStringLiteral("PierLane.spaceTransition")); }},
        {"permission",
         [](PaletteHarness& h) {
             // The session ends with the lambda. Its start alone has to close the palette, and its
             // end must not bring it back.
             PermissionFocusSession request(h.store->permissionHandoff(), h.harness.notifications);
         }},
        {"presentation mode", [](PaletteHarness& h) { h.privacy.setPresentationMode(true); }},
        {"escape in the field", [](PaletteHarness& h) { h.key(Qt::Key_Escape); }},
        {"escape in the palette",
         [](PaletteHarness& h) { QTest::keyClick(h.presentation->palette(), Qt::Key_Escape); }},
        {"close button", [](PaletteHarness& h) { h.presentation->palette()->closeButton()->click(); }},
        {"anchor hidden", [](PaletteHarness& h) { h.anchor.hide(); }},
        {"popup hidden", [](PaletteHarness& h) { h.presentation->popup()->hide(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteHarness h;
        h.open();
        c.happen(h);
        EXPECT_FALSE(h.presentation->isPresented());
        // Exactly one close is announced whichever way it happens, even when the popup is hidden
        // directly without going through the presentation.
        EXPECT_EQ(h.visibility, (QStringList{"open dock", "closed dock"}));
        EXPECT_TRUE(h.chosen.isEmpty());
    }
}

TEST(CompanionQuickActionsPalette, PresentationModeAlreadyOnClosesAtOnce)
{
    PaletteHarness h;
    h.privacy.setPresentationMode(true);
    // open() does not fit here, since it expects a palette to exist after presenting and this one
    // is closed again before the call returns. Both notifications are still posted, so listeners
    // see a matching pair.
    h.presentation->setPresented(true);
    EXPECT_FALSE(h.presentation->isPresented());
    EXPECT_EQ(h.visibility, (QStringList{"open dock", "closed dock"}));
}

TEST(CompanionQuickActionsPalette, NotchPaletteIsDarkAndTheDocksFollowsTheSystem)
{
    // The system setting is tried both ways for each origin: the notch gives dark twice, the dock
    // gives whatever the system has.
    const struct {
        CompanionQuickActionsOrigin origin;
        bool darkSystem;
        bool dark;
        const char* origins;
    } cases[] = {
        {CompanionQuickActionsOrigin::notch, false, true, "notch"},
        {CompanionQuickActionsOrigin::notch, true, true, "notch"},
        {CompanionQuickActionsOrigin::dock, false, false, "dock"},
        {CompanionQuickActionsOrigin::dock, true, true, "dock"},
    };
    for (const auto& c : cases) {
        PaletteHarness h(c.origin, c.darkSystem);
        // Checked before opening, so the appearance must already be known while no popup exists.
        EXPECT_EQ(h.presentation->dark(), c.dark);
        h.open();
        // The notch's palette hangs below its control, the dock's above.
        const QPoint anchorTop = h.anchor.mapToGlobal(QPoint(0, 0));
        if (c.origin == CompanionQuickActionsOrigin::notch) {
            // With the anchor 24 high and its top at y 100, the popup has to start at 124 or
            // lower.
            EXPECT_GE(h.presentation->popup()->y(), anchorTop.y() + h.anchor.height());
        }
        h.presentation->setPresented(false);
        const QString origin = QString::fromUtf8(c.origins);
        EXPECT_EQ(h.visibility, (QStringList{"open " + origin, "closed " + origin}));
    }
}

TEST(CompanionQuickActionsPalette, DestroyedWhileShownAnnouncesTheClose)
{
    PaletteHarness h;
    h.open();
    // Deleting through the QPointer also clears it, so the harness destructor finds null. The
    // close has to be posted during destruction, as nothing else asks for it.
    delete h.presentation;
    EXPECT_EQ(h.visibility, (QStringList{"open dock", "closed dock"}));
}
