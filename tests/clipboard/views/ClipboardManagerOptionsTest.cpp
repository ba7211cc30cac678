// The history options: the cap and switching previews off act at once;
// allowing previews, clearing and turning off ask first, in the menu's own
// alert or through the host, and the destructive two read the pasteboard
// when the user accepts.

#include "clipboard/ClipboardManagerPreviewFixture.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace options_test {

using Confirmation = ClipboardManagerConfirmation;

// Searches depth first: an action's own text is compared before its submenu is entered, and the
// first exact match wins. The text must match to the last character, the ellipsis included.
QAction* entry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (QMenu* sub = action->menu()) {
            if (QAction* inner = entry(*sub, text))
                return inner;
        }
    }
    // Null tells the calling level of the recursion to go on with its next action. At the top
    // level it means that no menu holds the text.
    return nullptr;
}

// The number passed with each clip counts down, so for 30 clips "clip 0" gets 30 and "clip 29"
// gets 1. The cap test relies on this order when it expects "clip 29" at the front of the
// service's list.
QList<ClipboardManagerItem> clips(int count)
{
    QList<ClipboardManagerItem> list;
    for (int i = 0; i < count; ++i)
        list.append(textClip(QStringLiteral("clip %1").arg(i), count - i));
    return list;
}

} // namespace options_test

using namespace options_test;

TEST(ClipboardManagerOptions, TheAlertsSayWhatTheyGuard)
{
    struct Row {
        Confirmation confirmation;
        const char* title;
        const char* accept;
        bool destructive;
    };
    for (const Row& row : {Row{Confirmation::clear, "Clear clipboard history?", "Clear history", true},
                           Row{Confirmation::disable, "Turn off history?", "Turn off and clear", true},
                           Row{Confirmation::previews, "Allow page previews?", "Allow previews", false}}) {
        const auto texts = ClipboardManagerOptions::alertTexts(row.confirmation);
        EXPECT_EQ(texts.title, QString::fromLatin1(row.title));
        EXPECT_EQ(texts.cancel, QStringLiteral("Cancel"));
        EXPECT_EQ(texts.accept, QString::fromLatin1(row.accept));
        EXPECT_EQ(texts.destructive, row.destructive);
    }
    // The full message is compared for clearing alone; for the other two confirmations the table
    // checks the title, the buttons and the destructive flag.
    EXPECT_EQ(ClipboardManagerOptions::alertTexts(Confirmation::clear).message,
              QStringLiteral("All saved clips and page images will be removed from this computer."));
}

TEST(ClipboardManagerOptions, EachEntryAsksOrActsAsItShould)
{
    struct Row {
        const char* name;
        const char* entry;
        bool previewsBefore;
        bool accept;
        // Empty means that the entry has to act without asking.
        std::optional<Confirmation> asked;
        bool enabledAfter;
        bool previewsAfter;
        int clipsAfter;
    };
    // A cancelled row must leave all five clips and both settings as they were. Accepting "turn
    // off" changes two things, the enabled flag and the clips. In the last two rows the accept
    // value is not consulted, as no question is expected. A cap of 25 lies above the five clips,
    // so that row loses none.
    const Row rows[] = {
        {"clear, cancelled", "Clear history…", false, false, Confirmation::clear, true, false, 5},
        {"clear, accepted", "Clear history…", false, true, Confirmation::clear, true, false, 0},
        {"turn off, accepted", "Turn off history…", false, true, Confirmation::disable, false, false, 0},
        {"turn off, cancelled", "Turn off history…", false, false, Confirmation::disable, true, false, 5},
        {"previews on, cancelled", "Page previews", false, false, Confirmation::previews, true, false, 5},
        {"previews on, accepted", "Page previews", false, true, Confirmation::previews, true, true, 5},
        {"previews off at once", "Page previews", true, true, std::nullopt, true, false, 5},
        {"smaller cap at once", "25 clips", false, true, std::nullopt, true, false, 5},
    };
    for (const Row& row : rows) {
        // Each row gets its own service, because an accepted row empties the history or changes a
        // setting that the next row takes as its start.
        ClipboardViewsHarness harness(clips(5), row.previewsBefore);
        ClipboardManagerService& service = *harness.service;
        ClipboardManagerOptions options(service, false);
        std::optional<Confirmation> asked;
        // Stands in for the alert: it records which question was put and returns the row's answer,
        // so no dialog opens and the trigger below runs through to the end.
        options.setAsk([&](Confirmation confirmation, QWidget*) {
            asked = confirmation;
            // Reads as "if the question is clear, confirmingClear() must be true by now". For the
            // other two confirmations the first half is already true, so nothing is asked of their
            // flags here.
            EXPECT_TRUE(confirmation != Confirmation::clear || options.confirmingClear()) << row.name;
            return row.accept;
        });
        QAction* action = entry(*options.optionsMenu(), QString::fromUtf8(row.entry));
        ASSERT_NE(action, nullptr) << row.name;
        action->trigger();
        // Two empty optionals compare equal, so for the rows that act at once this proves that the
        // callback was not called.
        EXPECT_EQ(asked, row.asked) << row.name;
        EXPECT_EQ(service.enabled(), row.enabledAfter) << row.name;
        EXPECT_EQ(service.previewsEnabled(), row.previewsAfter) << row.name;
        EXPECT_EQ(service.items().size(), row.clipsAfter) << row.name;
        // Whichever answer was given, no confirming flag may stay set after the trigger returns.
        EXPECT_FALSE(options.confirmingClear() || options.confirmingDisable() || options.confirmingPreviews())
            << row.name;
        // The toggle shows the setting once the question is over.
        EXPECT_EQ(entry(*options.optionsMenu(), QStringLiteral("Page previews"))->isChecked(), row.previewsAfter)
            << row.name;
    }
}

TEST(ClipboardManagerOptions, TheCapShowsTheServiceAndASmallerOneDropsTheOldest)
{
    ClipboardViewsHarness harness(clips(30));
    ClipboardManagerService& service = *harness.service;
    ClipboardManagerOptions options(service, true);
    // Nothing has chosen a cap yet, so the mark on 50 comes from the service's own starting value.
    EXPECT_TRUE(entry(*options.optionsMenu(), QStringLiteral("50 clips"))->isChecked());
    // Going from 30 clips to a cap of 25 removes five. "clip 29" must still come first, which
    // shows that the cut did not fall on the front of the list.
    entry(*options.optionsMenu(), QStringLiteral("25 clips"))->trigger();
    EXPECT_EQ(service.historyCap(), 25);
    EXPECT_EQ(service.items().size(), 25);
    EXPECT_EQ(service.items().first().originalText, QStringLiteral("clip 29"));
    EXPECT_TRUE(entry(*options.optionsMenu(), QStringLiteral("25 clips"))->isChecked());
    // Raising the cap again brings nothing back: the count stays at 25 although 100 would fit.
    entry(*options.optionsMenu(), QStringLiteral("100 clips"))->trigger();
    EXPECT_EQ(service.items().size(), 25);
    EXPECT_EQ(options.size(), QSize(24, 22));
    EXPECT_EQ(options.objectName(), QStringLiteral("clipboard.options"));
    EXPECT_EQ(options.accessibleName(), QStringLiteral("Clipboard options"));
}

TEST(ClipboardManagerOptions, ClearingIsOffForAnEmptyHistoryTurningOffIsNot)
{
    ClipboardViewsHarness harness({});
    ClipboardManagerOptions options(*harness.service, false);
    // With no clips there is nothing to clear, while turning off still changes a setting and so
    // stays available.
    EXPECT_FALSE(entry(*options.optionsMenu(), QStringLiteral("Clear history…"))->isEnabled());
    EXPECT_TRUE(entry(*options.optionsMenu(), QStringLiteral("Turn off history…"))->isEnabled());
}

TEST(ClipboardManagerOptions, AHostTakesTheConfirmationAndNothingHappensUntilItPerforms)
{
    ClipboardViewsHarness harness(clips(3));
    ClipboardManagerService& service = *harness.service;
    QList<Confirmation> handed;
    // The third argument is the host's callback. With it set, the options hand over the
    // confirmation and leave both the question and the action to the host.
    ClipboardManagerOptions options(service, true, [&](Confirmation c) { handed.append(c); });
    int alerts = 0;
    // Answers yes on purpose: if the options used their own alert despite the host, the clips
    // would be gone and the alert count would no longer be 0.
    options.setAsk([&](Confirmation, QWidget*) {
        ++alerts;
        return true;
    });
    entry(*options.optionsMenu(), QStringLiteral("Clear history…"))->trigger();
    // Comparing the whole list also proves that the confirmation was handed over once and not
    // repeated.
    EXPECT_EQ(handed, QList<Confirmation>{Confirmation::clear});
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(service.items().size(), 3);
    // The host's part, done by hand: once its own question is accepted it calls perform() with the
    // confirmation it was given and the service.
    perform(Confirmation::clear, service);
    EXPECT_TRUE(service.items().isEmpty());
}

TEST(ClipboardManagerOptions, TheBaselineIsReadWhenTheUserAccepts)
{
    struct Row {
        const char* name;
        Confirmation confirmation;
    };
    for (const Row& row : {Row{"clear", Confirmation::clear}, Row{"turn off", Confirmation::disable}}) {
        ClipboardViewsHarness harness(clips(2));
        ClipboardManagerService& service = *harness.service;
        ClipboardManagerOptions options(service, false);
        // The pasteboard changes inside the callback, between the trigger and the answer. A count
        // read before the question opened would predate this copy, and the comparison after the
        // trigger is there to catch that.
        options.setAsk([&](Confirmation, QWidget*) {
            // Something is copied while the alert is open.
            harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("copied meanwhile")}}});
            return true;
        });
        const QString title = row.confirmation == Confirmation::clear ? QStringLiteral("Clear history…")
                                                                      : QStringLiteral("Turn off history…");
        entry(*options.optionsMenu(), title)->trigger();
        EXPECT_EQ(service.observedCount(), harness.pasteboard.changeCount()) << row.name;
    }

    // The preview instance passes 0 and reads no pasteboard.
    ClipboardManagerService preview(ClipboardManagerPreviewFixture::items());
    perform(Confirmation::clear, preview);
    EXPECT_EQ(preview.observedCount(), 0);
}
