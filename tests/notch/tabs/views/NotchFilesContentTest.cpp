// The Files tab over a store's shelf: its three states, selection and the
// group removal, the detail of one file and the way back (Escape), the
// error line of file actions, and input only while live over a live store.

#include "notch/tabs/views/NotchFilesContent.h"

#include "clipboard/notch/NotchCollectionStrip.h"
#include "notch/tabs/NotchDocumentExport.h"
#include "dock/model/ProfileTestSupport.h"
#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchFileThumbnailView.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "notch/tabs/views/NotchShelfFileDetail.h"
#include "notch/tabs/views/NotchShelfOperationStatus.h"
#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The texts the tab shows to someone looking at it now.
QStringList shownTexts(QWidget* root)
{
    // isVisibleTo asks whether a label would show if the root did, so this also works for a tab
    // that was never put on screen. Empty labels are skipped, which keeps the expected lists to
    // what can be read.
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

QUrl file(const char* name)
{
    // Nothing is created at this path. The same name gives an equal URL each time, so tests can
    // build it anew wherever they need to refer to a shelf entry.
    return QUrl::fromLocalFile(QStringLiteral("/srv/shelf/") + QString::fromUtf8(name));
}

QStringList cardNames(const NotchFilesContent& files)
{
    // The names come in the order of cards(), which holds only cards already made. The list
    // therefore equals the shelf only when the view is wide enough to have made them all.
    QStringList names;
    for (NotchFileCard* card : files.cards())
        names.append(card->url().fileName());
    return names;
}

// Room for six cards of 88 points 6 apart.
void showWide(NotchFilesContent& files)
{
    // Six cards need 6 × 88 + 5 × 6 = 558 points, so 560 holds them, and the fixture's five fit
    // with room to spare.
    files.resize(560, 170);
    files.show();
}

// A live tab over a shelf of five files of different types. Members are destroyed in reverse
// order, so the tab goes before the export and the harness it depends on; keep it declared after
// them.
class NotchFilesContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setShelf({file("a.png"), file("b.pdf"), file("c.txt"), file("d.pptx"), file("e.jpg")});
        // A tab that is not live is disabled, and clicks on its buttons would then do nothing.
        files.setLive(true);
        // On screen and wide enough for every card: the row makes only the
        // cards in view.
        showWide(files);
    }

    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    // The outline export the shelf's actions are handed, as the utility
    // services hand theirs (nothing to convert with, no panel).
    NotchDocumentExport documentExport{nullptr, nullptr};
    NotchFilesContent files{&store, [this](NotchActivity activity) { navigated.append(activity); }, nullptr,
                            NotchShelfConversion{nullptr, &documentExport}};
    QList<NotchActivity> navigated;
};

} // namespace

TEST(NotchFilesContent, AnEmptyShelfShowsTheInvitationWithoutClear)
{
    testsupport::StoreHarness harness;
    NotchFilesContent files(&harness.make());
    files.setLive(true);
    EXPECT_EQ(files.objectName(), "PierLane.Notch.Files");
    EXPECT_EQ(files.state(), NotchFilesContent::State::empty);
    // The whole list is compared in order, so a stray title or an error line left showing would
    // fail as well.
    EXPECT_EQ(shownTexts(&files),
              (QStringList{"Files", "A little space for your files", "Drag to the notch. Click a file for actions."}));
    EXPECT_FALSE(files.clearButton()->isVisibleTo(&files));
    EXPECT_FALSE(files.backButton()->isVisibleTo(&files));
    EXPECT_EQ(files.strip()->fields().count, 0);
}

TEST_F(NotchFilesContentTest, ShowsOneCardPerShelfFileInShelfOrder)
{
    EXPECT_EQ(files.state(), NotchFilesContent::State::list);
    EXPECT_EQ(cardNames(files), (QStringList{"a.png", "b.pdf", "c.txt", "d.pptx", "e.jpg"}));
    EXPECT_EQ(files.cards().first()->objectName(), "PierLane.Notch.File.file:///srv/shelf/a.png");
    EXPECT_TRUE(files.clearButton()->isVisibleTo(&files));
    EXPECT_EQ(files.clearButton()->toolTip(), "Remove files from the shelf; originals stay in place");
    // The strip gets its count from the shelf itself, not from the cards that happen to be made.
    EXPECT_EQ(files.strip()->fields().count, 5);
    EXPECT_EQ(files.strip()->fields().activity, NotchActivity::files);
}

TEST_F(NotchFilesContentTest, SelectionTogglesSelectsAllAndRemovesTheSelectedReferences)
{
    // The steps run on one tab, each starting from what the one before left, so their order
    // matters. Both expected lists describe the state after the step.
    struct Step {
        const char* what;
        std::function<void(NotchFilesContent&)> act;
        QStringList selected;
        QStringList shelf;
    };
    const QStringList all{"a.png", "b.pdf", "c.txt", "d.pptx", "e.jpg"};
    const Step steps[] = {
        {"tick b", [](NotchFilesContent& f) { f.toggle(file("b.pdf")); }, {"b.pdf"}, all},
        {"tick d", [](NotchFilesContent& f) { f.toggle(file("d.pptx")); }, {"b.pdf", "d.pptx"}, all},
        {"untick b", [](NotchFilesContent& f) { f.toggle(file("b.pdf")); }, {"d.pptx"}, all},
        {"select all with one ticked", [](NotchFilesContent& f) { f.toggleAll(); }, all, all},
        {"select all with all ticked", [](NotchFilesContent& f) { f.toggleAll(); }, {}, all},
        {"tick b and d, remove them",
         [](NotchFilesContent& f) {
             // The step before has cleared the selection, so these two toggles tick exactly b and
             // d. Removing them leaves a, c and e on the shelf and nothing selected.
             f.toggle(file("b.pdf"));
             f.toggle(file("d.pptx"));
             f.removeSelected();
         },
         {},
         {"a.png", "c.txt", "e.jpg"}},
    };
    // With one of five ticked, toggleAll selects the rest; only when all are ticked does it clear
    // them. The strip's count and each card's tick are compared after every step, since both have
    // to follow the same selection.
    for (const Step& step : steps) {
        step.act(files);
        QStringList selected;
        for (const QUrl& url : files.selection())
            selected.append(url.fileName());
        // The selection is sorted because its order is not under test. The shelf is left as it is,
        // so a removal that reordered the remaining files would fail.
        selected.sort();
        QStringList shelf;
        for (const QUrl& url : store.shelf())
            shelf.append(url.fileName());
        EXPECT_EQ(selected, step.selected) << step.what;
        EXPECT_EQ(shelf, step.shelf) << step.what;
        EXPECT_EQ(files.strip()->fields().selectionCount, step.selected.size()) << step.what;
        for (NotchFileCard* card : files.cards())
            EXPECT_EQ(card->selected(), step.selected.contains(card->url().fileName())) << step.what;
    }
}

TEST_F(NotchFilesContentTest, ClearTakesEveryReferenceOffWhateverIsSelected)
{
    // One file is ticked so that clearing could go wrong by taking only the selection. All five
    // must go, and the tick must not outlive its file.
    files.toggle(file("c.txt"));
    files.clearButton()->click();
    EXPECT_TRUE(store.shelf().isEmpty());
    EXPECT_TRUE(files.selection().isEmpty());
    EXPECT_EQ(files.state(), NotchFilesContent::State::empty);
}

TEST_F(NotchFilesContentTest, EscapeLeavesTheDetailThenClearsSelectionAndError)
{
    // Selection, error and detail are all set at once to show which of them each press takes. The
    // first Escape closes only the detail; the second, in the list, clears the selection and the
    // error together.
    files.toggle(file("a.png"));
    files.setError(QStringLiteral("PDF Workbench is already busy."));
    files.setFocusedURL(file("b.pdf"));
    ASSERT_EQ(files.state(), NotchFilesContent::State::detail);
    ASSERT_NE(files.detail(), nullptr);
    EXPECT_EQ(files.detail()->objectName(), "PierLane.Notch.Files.Detail");
    EXPECT_TRUE(files.backButton()->isVisibleTo(&files));
    EXPECT_EQ(files.backButton()->accessibleName(), "Back to files");

    QTest::keyClick(&files, Qt::Key_Escape);
    EXPECT_EQ(files.state(), NotchFilesContent::State::list);
    EXPECT_EQ(files.selection().size(), 1);
    EXPECT_EQ(files.error(), QStringLiteral("PDF Workbench is already busy."));

    QTest::keyClick(&files, Qt::Key_Escape);
    EXPECT_TRUE(files.selection().isEmpty());
    // No error is an absent value, not an empty sentence, and its label must be gone from view
    // too.
    EXPECT_EQ(files.error(), std::nullopt);
    EXPECT_FALSE(shownTexts(&files).contains("PDF Workbench is already busy."));
}

TEST_F(NotchFilesContentTest, TheTabClaimsEscapeAheadOfTheNotchOnlyInADetail)
{
    // What the notch asks before it collapses on Escape: a tab that accepts
    // the override takes the key as typed.
    const auto claims = [this](Qt::KeyboardModifiers modifiers) {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, modifiers);
        // A new event counts as accepted, so it is set to ignored first; otherwise the result
        // would be true even if the tab never touched it.
        override.ignore();
        QCoreApplication::sendEvent(&files, &override);
        return override.isAccepted();
    };
    EXPECT_FALSE(claims(Qt::NoModifier)); // the list: the notch collapses
    files.setFocusedURL(file("b.pdf"));
    EXPECT_TRUE(claims(Qt::NoModifier));
    // Only the plain key is claimed. With Shift held the override is left alone, even while a
    // detail is open.
    EXPECT_FALSE(claims(Qt::ShiftModifier));
}

TEST_F(NotchFilesContentTest, TheFocusedFileLeavingTheShelfReturnsToTheListOrTheInvitation)
{
    files.setFocusedURL(file("c.txt"));
    // Only the store is changed here. The tab must notice by itself that the file it shows is gone
    // and drop the focus, or it would keep a detail for a file no longer on the shelf.
    store.setShelf({file("a.png"), file("b.pdf")});
    EXPECT_EQ(files.state(), NotchFilesContent::State::list);
    EXPECT_EQ(files.focusedURL(), std::nullopt);

    // The focused file leaves again, this time with all the others, so the way back leads to the
    // invitation and not to an empty list.
    files.setFocusedURL(file("a.png"));
    store.setShelf({});
    EXPECT_EQ(files.state(), NotchFilesContent::State::empty);
}

TEST_F(NotchFilesContentTest, ACardsOpenShowsTheDetailWithTheFilesActions)
{
    NotchFileCard* card = files.cards().at(3); // d.pptx
    // The click goes the whole way: the card's open action sets the focused file, and the tab then
    // builds a detail for that file. The captions prove that it is the presentation's detail and
    // not another file's.
    static_cast<QAbstractButton*>(card->thumbnailButton())->click();
    ASSERT_EQ(files.focusedURL(), file("d.pptx"));
    ASSERT_NE(files.detail(), nullptr);
    QStringList captions;
    for (NotchPressButton* button : files.detail()->actionButtons())
        captions.append(button->text());
    EXPECT_EQ(captions, (QStringList{"PDF", "Word outline"}));
}

TEST_F(NotchFilesContentTest, ACardRemovedFromItsOwnMenuGoesWithoutPullingTheMenuAway)
{
    // A QPointer becomes null when its object is destroyed, which lets the test see when the card
    // and the menu really go. The menu is given the card as parent, so both go together.
    QPointer<NotchFileCard> card = files.cards().at(1); // b.pdf
    QPointer<QMenu> menu = card->buildMenu(card);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Remove from shelf")
            remove = action;
    ASSERT_NE(remove, nullptr);
    // The trigger runs the removal while the menu's own action is still sending its signal.
    // Destroying the card on the spot would destroy that action and its menu in the middle of the
    // call.
    remove->trigger();
    // The card and its menu outlive the action that removed them.
    EXPECT_TRUE(card);
    EXPECT_TRUE(menu);
    // The card leaves the row's list at once, although the object itself still exists.
    EXPECT_EQ(cardNames(files), (QStringList{"a.png", "c.txt", "d.pptx", "e.jpg"}));
    // No event loop runs here, so the postponed deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card);
    EXPECT_FALSE(menu);
}

TEST_F(NotchFilesContentTest, AFailedActionShowsItsSentenceAndASuccessfulOneClearsIt)
{
    // The harness's store has no desk tools to hand a presentation to.
    files.perform(file("d.pptx"), NotchFileAction::presentationPDF());
    EXPECT_EQ(files.error(), QStringLiteral("File actions are unavailable right now."));
    EXPECT_TRUE(shownTexts(&files).contains(QStringLiteral("File actions are unavailable right now.")));
    // The outline export is handed over (its panel is the export's business).
    files.perform(file("d.pptx"), NotchFileAction::wordOutline());
    // Handing the request over is what counts as success: the fixture's export has neither a
    // service nor panels, and the earlier error is cleared all the same.
    EXPECT_EQ(files.error(), std::nullopt);
    EXPECT_FALSE(shownTexts(&files).contains(QStringLiteral("File actions are unavailable right now.")));
}

TEST_F(NotchFilesContentTest, TurningLiveOffClearsSelectionFocusAndError)
{
    files.toggle(file("a.png"));
    files.setFocusedURL(file("a.png"));
    files.setError(QStringLiteral("Text extraction is already running."));
    // One call has to reset everything set above. Otherwise a tab made live again would open with
    // an old detail, old ticks or an old error.
    files.setLive(false);
    EXPECT_TRUE(files.selection().isEmpty());
    EXPECT_EQ(files.focusedURL(), std::nullopt);
    EXPECT_EQ(files.error(), std::nullopt);
    EXPECT_FALSE(files.isEnabled());
}

TEST_F(NotchFilesContentTest, TheStripNavigatesAndSelects)
{
    const NotchCollectionStrip::Fields fields = files.strip()->fields();
    // Asserted before the call, so that a missing callback stops the test here instead of being
    // called.
    ASSERT_TRUE(fields.navigate);
    fields.navigate(NotchActivity::clipboard);
    EXPECT_EQ(navigated, QList<NotchActivity>{NotchActivity::clipboard});
    ASSERT_TRUE(fields.selectAll);
    fields.selectAll();
    EXPECT_EQ(files.selection().size(), 5);
    // The Files tab leaves these two callbacks unset, so the strip has nothing to call for them.
    EXPECT_FALSE(fields.viewSelection);
    EXPECT_FALSE(fields.openLibrary);
}

TEST(NotchFilesContent, TakesInputOnlyWhenLiveOverALiveStore)
{
    // Both conditions are needed: a preview store keeps the tab disabled even when it is live.
    // Each case makes its own harness, because the preview flag is given when the store is made.
    struct Case {
        const char* name;
        bool preview;
        bool live;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"live", false, true, true},
        {"not live", false, false, false},
        {"preview store", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::StoreHarness harness;
        NotchFilesContent files(&harness.make(c.preview));
        files.setLive(c.live);
        EXPECT_EQ(files.isEnabled(), c.enabled);
    }
}

TEST(NotchFilesContent, EveryShelfControlFollowsTheStoresIncreasedContrast)
{
    MemorySystemAppearance appearance;
    AppearanceSettings settings;
    settings.increaseContrast = true;
    appearance.set(settings);
    testsupport::StoreHarness harness;
    // The appearance is set on the harness before the store is made and passed to the tab's
    // session as well, so both sides read the same settings. It is declared before them and so
    // outlives them.
    harness.appearance = &appearance;
    DockStore& store = harness.make();
    store.setShelf({file("a.png"), file("d.pptx")});
    NotchFilesContent files(&store, nullptr, NotchShelfConversion{}, NotchFilesSession{&appearance});
    files.setLive(true);
    showWide(files);

    // Collected afresh for each page, because the badges and the detail's buttons come and go with
    // it. Buttons the page hides, such as the back button in the list, are included and must
    // follow the contrast too.
    const auto controls = [&files] {
        QList<NotchPressButton*> buttons{files.clearButton(), files.backButton(), files.status()->cancelButton()};
        for (NotchFileCard* card : files.cards())
            buttons.append(card->badge());
        if (files.detail()) {
            buttons.append(files.detail()->fileMenuButton());
            buttons.append(files.detail()->actionButtons());
        }
        return buttons;
    };
    // The count keeps the loops honest: with a button missing from the list they would still pass.
    // The tab is disabled only to read the dimmed look and is enabled again so that the next page
    // starts from the normal state.
    const auto check = [&](const char* page, std::size_t count) {
        SCOPED_TRACE(page);
        const QList<NotchPressButton*> buttons = controls();
        EXPECT_EQ(std::size_t(buttons.size()), count);
        // The framed look of Increase Contrast, and its dimming of a
        // disabled control: 0.65, not the 0.5 of the plain look.
        for (NotchPressButton* button : buttons)
            EXPECT_EQ(button->currentBorderOpacity(), 0.5) << button->text().toStdString();
        files.setEnabled(false);
        for (NotchPressButton* button : buttons)
            EXPECT_DOUBLE_EQ(button->currentOpacity(), 0.65) << button->text().toStdString();
        files.setEnabled(true);
    };
    check("list", 3 + 2);
    files.setFocusedURL(file("d.pptx"));
    // Three fixed buttons, the file menu and the two actions of a presentation make six. The count
    // leaves no room for badges, so the list's cards must be gone while the detail shows.
    check("detail", 3 + 1 + 2);
}

namespace {

// The files the decoder was asked to preview, in the order it was asked,
// over the real decoder (the check runs on its worker).
struct RecordingDecoder {
    // Guards the list, which the decoder's worker fills and the test's thread reads. The decoder
    // is declared last so that it is destroyed first, while the mutex and the list its callback
    // uses still exist.
    QMutex mutex;
    QStringList asked;
    NotchFileThumbnailDecoder decoder{NotchFileThumbnailDecoderSettings{nullptr, [this](const QUrl& url) {
                                                                             QMutexLocker lock(&mutex);
                                                                             asked.append(url.fileName());
                                                                             return true;
                                                                         }}};
    QStringList takeAsked()
    {
        // The wait must come before the lock: a worker still running needs the mutex to record its
        // file, and waiting for it with the mutex held would never end.
        decoder.waitForDone();
        QMutexLocker lock(&mutex);
        // Hands over the list and leaves an empty one, so each call returns only what was asked
        // since the one before.
        return std::exchange(asked, {});
    }
};

QStringList names(const char* stem, int from, int to)
{
    // Both ends are included: "f", 0 and 4 give f00.png to f04.png. The padding to two digits
    // keeps the names in the order of their numbers.
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("%1%2.png").arg(QString::fromLatin1(stem)).arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

// A shelf of small pictures `stem`00, `stem`01 ... in `dir`, in that order.
QList<QUrl> pictureShelf(const QTemporaryDir& dir, const char* stem, int count)
{
    QList<QUrl> shelf;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const QString& name : names(stem, 0, count - 1)) {
        // A picture that cannot be written gives an empty shelf, which the callers catch by
        // asserting the size before they go on.
        if (!picture.save(dir.filePath(name)))
            return {};
        shelf.append(QUrl::fromLocalFile(dir.filePath(name)));
    }
    return shelf;
}

} // namespace

TEST(NotchFilesContent, CardsAndTheirPreviewsAreMadeOnlyAsTheyScrollIntoView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QUrl> shelf = pictureShelf(dir, "f", 40);
    ASSERT_EQ(shelf.size(), 40);
    RecordingDecoder recorder;
    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    // The decoder is in place before the tab is built, so the very first cards already ask through
    // the recorder.
    store.fileThumbnails = &recorder.decoder;
    store.setShelf(shelf);
    NotchFilesContent files(&store);
    files.setLive(true);
    // Nothing is made before the tab is on screen.
    EXPECT_TRUE(files.cards().isEmpty());

    // Cards of 88 points, 6 apart: a view of 400 points shows the first four
    // whole and the fifth in part.
    files.resize(400, 170);
    files.show();
    auto* scroll = files.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The card numbers expected below are worked out for a view of exactly 400 points; a margin or
    // a frame would shift them.
    ASSERT_EQ(scroll->viewport()->width(), 400);
    EXPECT_EQ(recorder.takeAsked().join(u' '), names("f", 0, 4).join(u' '));
    QStringList made;
    for (NotchFileCard* card : files.cards())
        made.append(card->url().fileName());
    EXPECT_EQ(made.join(u' '), names("f", 0, 4).join(u' '));
    // The previews of those cards arrive.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Asking is recorded before the picture is decoded, so the images arrive later and have to
        // be waited for. Without this wait, the check that cards out of view drop their images
        // could pass because none had come yet.
        for (NotchFileCard* card : files.cards())
            if (!card->thumbnail()->image())
                return false;
        return true;
    }));

    // Scrolled to the eleventh card (10 × 94 points): cards 10 to 14 are
    // asked for now, those left behind leave the screen and let go of their
    // previews.
    scroll->horizontalScrollBar()->setValue(940);
    // The view now covers 940 to 1340. Card 9 ends at 934 and is out, card 14 starts at 1316 and
    // is partly in, and card 15 starts at 1410. The jump is made in one step, so cards 5 to 9
    // never come into view.
    EXPECT_EQ(recorder.takeAsked().join(u' '), names("f", 10, 14).join(u' '));
    for (NotchFileCard* card : files.cards()) {
        const int index = int(shelf.indexOf(card->url()));
        const bool inView = index >= 10 && index <= 14;
        // Cards that scrolled away may stay in the list for later; they are hidden and emptied,
        // not necessarily destroyed.
        EXPECT_EQ(card->isVisible(), inView) << index;
        if (!inView) {
            EXPECT_FALSE(card->thumbnail()->image().has_value()) << index;
        }
    }
    // Nothing between was ever made.
    for (NotchFileCard* card : files.cards()) {
        const int index = int(shelf.indexOf(card->url()));
        EXPECT_TRUE(index <= 4 || index >= 10) << index;
    }

    // To the end: the last five.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    // Forty cards take 40 × 94 − 6 = 3754 points, so the last view starts at 3354. Card 34 ends at
    // 3284 and is out, while card 35 ends at 3378 and is still partly in view.
    EXPECT_EQ(recorder.takeAsked().join(u' '), names("f", 35, 39).join(u' '));
}

TEST(NotchFilesContent, AVerticalWheelMovesTheRowAlong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QUrl> shelf = pictureShelf(dir, "w", 20);
    ASSERT_EQ(shelf.size(), 20);
    testsupport::StoreHarness harness;
    DockStore& store = harness.make();
    store.setShelf(shelf);
    NotchFilesContent files(&store);
    files.setLive(true);
    files.resize(400, 170);
    files.show();
    auto* scroll = files.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->horizontalScrollBar();
    // Twenty cards are far wider than 400 points. Without room to scroll, the wheel could not move
    // anything and the checks below would mean nothing.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);

    // One notch of a plain mouse wheel, turned towards the user, as it
    // reaches the row's viewport (a card takes no wheel, so Qt passes a real
    // one up to it).
    const auto turn = [&](int notches) {
        QWidget* target = scroll->viewport();
        const QPointF at(10, 10);
        // An angle of 120 is one notch, and a negative one is a turn towards the user. The pixel
        // distance is left empty, as with a plain mouse, so the row has to work from the vertical
        // angle alone.
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    turn(-1);
    const int moved = bar->value();
    // Only the direction is fixed, not how far one notch goes, so the step can change without
    // touching this test.
    EXPECT_GT(moved, 0);
    // Turned back, the row returns to its start.
    turn(1);
    EXPECT_EQ(bar->value(), 0);
}
