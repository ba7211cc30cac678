// The quick note face offscreen: its line and sizes, the editor that writes
// through to the store and commits when it closes, the dock hold it keeps
// while open, and a draft that never overwrites a newer note.
#include "widgets/QuickNoteWidget.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/WidgetView.h"
#include "widgets/personal/QuickNoteStore.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

using QuickNoteFacePointer = std::unique_ptr<QuickNoteWidget>;

// The holds a face reports, as the dock store keeps them.
struct QuickNoteHolds {
    // The set shows who holds the dock now, while begins counts each start. A repeated start for
    // the same face would not show in the set, only in the counter.
    QSet<QUuid> held;
    int begins = 0;
    QuickNoteWidget::Hold function()
    {
        // The callback writes into this object, so it must outlive the faces that were given it.
        return [this](const QUuid& id, bool active) {
            if (active) {
                ++begins;
                held.insert(id);
            } else {
                held.remove(id);
            }
        };
    }
};

// The faces refer to the store, the notifications and the holds, so a test declares its rig before
// its faces. Within the rig, defaults come before the store that writes to them.
struct QuickNoteRig {
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    QuickNoteStore store{&defaults, QuickNoteStore::defaultKey, true, nullptr, 30};
    QuickNoteHolds holds;

    // The default height of 54 is below 70 and gives the compact layout.
    std::unique_ptr<QuickNoteWidget> face(double height = 54)
    {
        auto made = std::make_unique<QuickNoteWidget>(store, notifications, 180, height, holds.function());
        // Shown at once, so that clicks reach the face and a later hide() is a real change.
        made->show();
        return made;
    }
    // Reads the defaults directly, which separates what has been written from what the store holds
    // only in memory.
    std::optional<QString> stored() const { return defaults.stringValue(QuickNoteStore::defaultKey); }
};

} // namespace

TEST(QuickNoteWidget, SizeClassesFollowTheHeightAlone)
{
    struct Case {
        double height;
        QuickNoteWidget::Layout layout;
    };
    // The limit is at 70 and belongs to the larger class: 69.9 is still compact, and 70 is not.
    const Case cases[] = {
        {40, {true, 6, 13, 20, 11, 12, 26}},
        {69.9, {true, 6, 13, 20, 11, 12, 26}},
        {70, {false, 9, 16, 24, 13, 14, 30}},
        {120, {false, 9, 16, 24, 13, 14, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(QuickNoteWidget::layout(c.height), c.layout);
    }
    // A real face must follow the table too: 60 is below 70, hence the compact button of 26 by 26.
    QuickNoteRig rig;
    auto face = rig.face(60);
    EXPECT_EQ(face->composeButton()->size(), QSize(26, 26));
    EXPECT_EQ(face->composeButton()->accessibleName(), QStringLiteral("Compose note"));
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Quick note"));
}

TEST(QuickNoteWidget, TheLineShowsTheNoteOrThePlaceholder)
{
    QuickNoteRig rig;
    auto face = rig.face();
    // lineText() returns the placeholder's words as well, so this flag is what separates an empty
    // note from one that happens to read the same.
    EXPECT_TRUE(face->showsPlaceholder());
    EXPECT_EQ(face->lineText(), QStringLiteral("Add a note\u2026"));
    rig.store.setNote(QStringLiteral("buy stamps"));
    EXPECT_FALSE(face->showsPlaceholder());
    EXPECT_EQ(face->lineText(), QStringLiteral("buy stamps"));
    EXPECT_EQ(face->accessibleDescription(), QStringLiteral("buy stamps"));
    // Drawn offscreen, a long note of several lines still fits one line.
    rig.store.setNote(QStringLiteral("a very long first line that cannot fit in the face at all\nsecond line"));
    // grab() paints the widget into a picture without a screen, so the drawing code really runs on
    // the long text.
    const QImage picture = face->grab().toImage();
    EXPECT_FALSE(picture.isNull());
}

TEST(QuickNoteWidget, TypingReachesTheStoreAndClosingCommitsOnce)
{
    QuickNoteRig rig;
    rig.store.setNote(QStringLiteral("old"));
    // Puts "old" into the defaults now. The check below that typing has not been written yet needs
    // a known stored value to compare with.
    rig.store.saveImmediately();
    auto face = rig.face();

    QTest::mouseClick(face->composeButton(), Qt::LeftButton);
    ASSERT_TRUE(face->editing());
    ASSERT_NE(face->editorText(), nullptr);
    EXPECT_EQ(face->editorText()->toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(face->editorText()->size(), QSize(216, 112));
    // The hold is registered under the face's own interaction ID, so several faces can hold the
    // dock independently.
    EXPECT_EQ(rig.holds.held, QSet<QUuid>{face->interactionID()});

    face->editorText()->clear();
    QTest::keyClicks(face->editorText(), QStringLiteral("new"));
    // The face's line follows the typing before anything is written.
    EXPECT_EQ(face->lineText(), QStringLiteral("new"));
    // Typing changes the note in memory and only schedules the write, so the defaults still have
    // "old".
    EXPECT_TRUE(rig.store.savePending());
    EXPECT_EQ(rig.stored(), QStringLiteral("old"));

    // Closing writes at once. No events are processed between this call and the checks, so nothing
    // here can be the work of the scheduled save.
    face->setEditing(false);
    EXPECT_EQ(face->editorPopover(), nullptr);
    EXPECT_FALSE(rig.store.savePending()) << "the immediate write replaces the scheduled one";
    EXPECT_EQ(rig.stored(), QStringLiteral("new"));
    EXPECT_TRUE(rig.holds.held.isEmpty());
}

TEST(QuickNoteWidget, EveryWayOfClosingCommitsAndReleasesTheHold)
{
    // The notification centre of the case's rig.
    AppNotifications* notifications = nullptr;
    struct Case {
        const char* name;
        // The face is passed as its owning pointer because the last case destroys it.
        std::function<void(QuickNoteFacePointer&)> close;
    };
    const Case cases[] = {
        {"done", [](QuickNoteFacePointer& face) {
             // The button is found by its object name. A failed assertion here leaves only this
             // lambda, and the checks after the close still run.
             auto* done = face->editorPopover()->findChild<QAbstractButton*>(QStringLiteral("quick-note-done"));
             ASSERT_NE(done, nullptr);
             EXPECT_EQ(done->text(), QStringLiteral("Done"));
             QTest::mouseClick(done, Qt::LeftButton);
         }},
        {"the popover goes away", [](QuickNoteFacePointer& face) { face->editorPopover()->close(); }},
        {"space transition",
         [&notifications](QuickNoteFacePointer&) { notifications->post(NotificationName::spaceTransition); }},
        {"the face hides", [](QuickNoteFacePointer& face) { face->hide(); }},
        {"the face is removed", [](QuickNoteFacePointer& face) { face.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickNoteRig rig;
        // Must be set before the case's close function runs, since that may post through it.
        notifications = &rig.notifications;
        auto face = rig.face();
        face->beginEditing();
        ASSERT_NE(face->editorPopover(), nullptr);
        face->editorText()->setPlainText(QStringLiteral("kept"));
        ASSERT_EQ(rig.holds.held.size(), 1);
        c.close(face);
        EXPECT_TRUE(rig.holds.held.isEmpty());
        // The text is in the defaults straight away, even when the face has just been destroyed
        // with its editor open.
        EXPECT_EQ(rig.stored(), QStringLiteral("kept"));
        EXPECT_FALSE(rig.store.savePending());
        // Empty after the case that removes the face, where only the store and the holds are left
        // to check.
        if (face) {
            EXPECT_FALSE(face->editing());
            EXPECT_EQ(face->editorPopover(), nullptr);
        }
    }
}

TEST(QuickNoteWidget, OpeningAndClosingRepeatedlyNeverAccumulatesHolds)
{
    QuickNoteRig rig;
    auto face = rig.face();
    for (int round = 0; round < 3; ++round) {
        face->beginEditing();
        EXPECT_EQ(rig.holds.held, QSet<QUuid>{face->interactionID()});
        face->setEditing(false);
        EXPECT_TRUE(rig.holds.held.isEmpty());
    }
    // One start for each of the three rounds; the set alone could not show a start that was
    // reported twice.
    EXPECT_EQ(rig.holds.begins, 3);
    // Opening an open editor again registers nothing new.
    face->beginEditing();
    // The editor is already open, so the total becomes 4 and not 5. A second start would have no
    // matching end, as the editor closes only once.
    face->beginEditing();
    EXPECT_EQ(rig.holds.begins, 4);
    face->setEditing(false);
}

TEST(QuickNoteWidget, AnOlderDraftNeverOverwritesANewerNote)
{
    struct Case {
        const char* name;
        // What happens between the first face's opening and its closing.
        std::function<void(QuickNoteWidget& first, QuickNoteWidget& second, QuickNoteStore& store)> meanwhile;
        QString note;
    };
    const Case cases[] = {
        {"the other face types and closes first",
         [](QuickNoteWidget&, QuickNoteWidget& second, QuickNoteStore&) {
             second.beginEditing();
             second.setDraft(QStringLiteral("newer from the second"));
             second.setEditing(false);
         },
         QStringLiteral("newer from the second")},
        {"the other face types and is still open",
         [](QuickNoteWidget&, QuickNoteWidget& second, QuickNoteStore&) {
             second.beginEditing();
             // Left open on purpose: the first face closes while the second still has its draft,
             // and must not put "start" back.
             second.setDraft(QStringLiteral("second still typing"));
         },
         QStringLiteral("second still typing")},
        {"something else changes the note",
         [](QuickNoteWidget&, QuickNoteWidget&, QuickNoteStore& store) {
             store.setNote(QStringLiteral("set elsewhere"));
         },
         QStringLiteral("set elsewhere")},
        {"this face types after the other one: its text is the newer",
         [](QuickNoteWidget& first, QuickNoteWidget& second, QuickNoteStore&) {
             second.beginEditing();
             second.setDraft(QStringLiteral("second"));
             second.setEditing(false);
             // Being newer is decided by the last change and not by the order of closing, so this
             // draft replaces the second face's committed text.
             first.setDraft(QStringLiteral("first typed last"));
         },
         QStringLiteral("first typed last")},
        {"nobody else changes it: the draft is committed",
         [](QuickNoteWidget& first, QuickNoteWidget&, QuickNoteStore&) {
             first.setDraft(QStringLiteral("only the first"));
         },
         QStringLiteral("only the first")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickNoteRig rig;
        rig.store.setNote(QStringLiteral("start"));
        auto first = rig.face();
        auto second = rig.face();
        first->beginEditing();
        c.meanwhile(*first, *second, rig.store);
        // Closing may commit the first face's draft only if nothing has changed the note since
        // that draft was last in step with it.
        first->setEditing(false);
        EXPECT_EQ(rig.store.note(), c.note);
        // The defaults match as well, even for a note that was set past both faces, so closing
        // writes the store's current note whether or not it came from this draft.
        EXPECT_EQ(rig.stored(), c.note);
        // Both faces show the one note.
        EXPECT_EQ(first->lineText(), c.note);
        EXPECT_EQ(second->lineText(), c.note);
        // In some cases the second face is still open and in others it never was. Either way,
        // closing it must leave the store and the defaults equal.
        second->setEditing(false);
        EXPECT_EQ(rig.stored(), rig.store.note());
    }
}

TEST(QuickNoteWidget, DraftChangesWhileClosedAreNotPassedOn)
{
    QuickNoteRig rig;
    rig.store.setNote(QStringLiteral("note"));
    auto face = rig.face();
    // With no editor open the draft has no way into the store, and the next opening overwrites it.
    face->setDraft(QStringLiteral("not editing"));
    EXPECT_EQ(rig.store.note(), QStringLiteral("note"));
    // The next opening takes the store's note, not the stale draft.
    face->beginEditing();
    EXPECT_EQ(face->draft(), QStringLiteral("note"));
    face->setEditing(false);
}

using QuickNoteFrameTest = pierlane::testsupport::DockStoreFixture;

TEST_F(QuickNoteFrameTest, TheFrameHoldsTheDockWhileTheEditorIsOpenAndPreviewsKeepTheirOwnNote)
{
    defaults.setValue(QuickNoteStore::defaultKey, QStringLiteral("stored note"));
    // The live round goes first and leaves "typed live" in the defaults, so a preview that wrote
    // through would replace it and fail the last check.
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "live");
        auto store = makeStore(preview);
        // The application's quick note over the same defaults, handed to the
        // views as the application hands its own.
        QuickNoteStore notes(&defaults, QuickNoteStore::defaultKey, true);
        WidgetServices services;
        services.quickNotes = &notes;
        DockWidget widget = DockWidget::create(WidgetKind::quickNote);
        // Declared after the notes and the store, so the view and the face in it are destroyed
        // before what they refer to.
        WidgetView view(*store, withSessionServices(*store, services), widget, 200);
        view.show();
        auto* face = view.findChild<QuickNoteWidget*>();
        ASSERT_NE(face, nullptr);
        if (preview) {
            EXPECT_TRUE(face->showsPlaceholder()) << "a preview starts empty";
            // The preview was offered the same services but uses a store of its own that does not
            // persist.
            EXPECT_FALSE(face->store().persistenceEnabled());
        } else {
            // The addresses are compared, because a second store over the same defaults would show
            // the same text and still be the wrong object.
            EXPECT_EQ(&face->store(), &notes);
        }
        face->beginEditing();
        EXPECT_TRUE(store->hasDockInteraction());
        face->setDraft(QStringLiteral("typed ") + (preview ? QStringLiteral("preview") : QStringLiteral("live")));
        face->setEditing(false);
        EXPECT_FALSE(store->hasDockInteraction());
    }
    EXPECT_EQ(defaults.stringValue(QuickNoteStore::defaultKey), QStringLiteral("typed live"))
        << "the preview's text never reaches the defaults";
}
