// The clipboard dock widget: the newest clip and the count on its face, the
// menu of recent clips with its pause and clear entries, and the clear alert
// that alone may empty the history.

#include "clipboard/views/ClipboardViewsHarness.h"
#include "widgets/ClipboardManagerWidget.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
// Named one by one: this file shares a unity batch with other face tests.
using pierlane::testsupport::ClipboardViewsHarness;
using pierlane::testsupport::fileClip;
using pierlane::testsupport::imageClip;
using pierlane::testsupport::linkClip;
using pierlane::testsupport::textClip;
using pierlane::testsupport::waitUntil;

namespace clipboard_widget_test {

// Flattens a menu into its entry texts, in order, so that one list comparison pins wording, order
// and separators together. Whether an entry is enabled is lost here and has to be checked through
// entry().
QStringList entries(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Matches the whole text, so callers must spell out the mark as well, as in "Aa clip 3". Gives
// null when nothing matches, which is how a test shows that an entry is absent.
QAction* entry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The second argument grows with the position, so texts(3) passes 10, 11 and 12 and agrees with
// the list order.
QList<ClipboardManagerItem> texts(int count)
{
    QList<ClipboardManagerItem> list;
    // "clip 0" is the newest.
    for (int i = 0; i < count; ++i)
        list.append(textClip(QStringLiteral("clip %1").arg(i), 10 + i));
    return list;
}

// Height first, then width: a face 72 high and 180 wide.
const WidgetMetrics regular{72, 180};

} // namespace clipboard_widget_test

using namespace clipboard_widget_test;

// The off state outranks the paused state: {false, true, 4} still gives the invitation, with no
// count. With the history on, the count is shown even at 0, and pausing just puts its word in
// front.
TEST(ClipboardManagerWidget, TheSubtitleFollowsTheHistory)
{
    struct Row {
        bool enabled;
        bool paused;
        int count;
        const char* expected;
    };
    for (const Row& row : {Row{false, false, 4, "Enable local history"}, Row{false, true, 4, "Enable local history"},
                           Row{true, true, 3, "Paused · 3 saved"}, Row{true, false, 12, "12 saved"},
                           Row{true, false, 0, "0 saved"}, Row{true, true, 0, "Paused · 0 saved"},
                           Row{true, false, 100, "100 saved"}})
        EXPECT_EQ(ClipboardManagerWidget::subtitle(row.enabled, row.paused, row.count), QString::fromUtf8(row.expected))
            << row.expected;
}

// menuLabel puts a mark for the kind before a one-line title. Outer whitespace is trimmed, an
// inner tab or newline becomes a space, and "&" is doubled because a menu takes a single one as
// the sign of a mnemonic. A link is cut to its host, a file to its last path part.
TEST(ClipboardManagerWidget, EachKindHasItsMarkInTheMenu)
{
    struct Row {
        ClipboardManagerItem item;
        const char* expected;
    };
    const Row rows[] = {
        {textClip(QStringLiteral("  hello world \n")), "Aa hello world"},
        {linkClip(QStringLiteral("https://example.org/page")), "<> example.org"},
        {imageClip(8, 6), "[+] Copied image"},
        {fileClip({QStringLiteral("file:///tmp/report.pdf")}), "[F] report.pdf"},
        // A title is read literally and stays on one line.
        {textClip(QStringLiteral("Salt & pepper\tand\nmore")), "Aa Salt && pepper and more"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ClipboardManagerWidget::menuLabel(row.item), QString::fromUtf8(row.expected)) << row.expected;
}

TEST(ClipboardManagerWidget, AnEmptyHistoryShowsTheSymbolAndTheInvitation)
{
    ClipboardViewsHarness harness({});
    ClipboardManagerWidget face(*harness.service, regular, nullptr, {});
    EXPECT_EQ(face.titleText(), QStringLiteral("Clipboard"));
    EXPECT_EQ(face.subtitleText(), QStringLiteral("0 saved"));
    EXPECT_FALSE(face.picture());
    QMenu* menu = face.faceMenu();
    EXPECT_EQ(entries(*menu), (QStringList{QStringLiteral("Open clipboard…"), QStringLiteral("--"),
                                           QStringLiteral("Your next copy will appear here"), QStringLiteral("--"),
                                           QStringLiteral("Pause history"), QStringLiteral("Clear history…")}));
    EXPECT_FALSE(entry(*menu, QStringLiteral("Your next copy will appear here"))->isEnabled());
    EXPECT_FALSE(entry(*menu, QStringLiteral("Clear history…"))->isEnabled());
}

TEST(ClipboardManagerWidget, WithTheHistoryOffTheMenuOnlyOpensTheWindow)
{
    ClipboardViewsHarness harness(texts(2));
    // Switched off before the face is built, so the face has to read the state at construction and
    // not wait for a change.
    harness.service->disableHistory(0);
    int opened = 0;
    // The last argument is what "Open clipboard…" runs. It captures opened by reference, so opened
    // is declared before the face.
    ClipboardManagerWidget face(*harness.service, regular, nullptr, [&opened] { ++opened; });
    EXPECT_EQ(face.subtitleText(), QStringLiteral("Enable local history"));
    QMenu* menu = face.faceMenu();
    EXPECT_EQ(entries(*menu), QStringList{QStringLiteral("Open clipboard…")});
    menu->actions().first()->trigger();
    EXPECT_EQ(opened, 1);
}

// Twenty clips against a menu of twelve: the subtitle keeps counting all 20, while the loop below
// expects "clip 0" to "clip 11".
TEST(ClipboardManagerWidget, TheMenuListsTheTwelveNewestAndCopiesTheChosenOne)
{
    ClipboardViewsHarness harness(texts(20));
    ClipboardManagerWidget face(*harness.service, regular, nullptr, {});
    EXPECT_EQ(face.titleText(), QStringLiteral("clip 0"));
    EXPECT_EQ(face.subtitleText(), QStringLiteral("20 saved"));
    // A screen reader reads the face as it is shown.
    EXPECT_EQ(face.accessibleName(), QStringLiteral("clip 0, 20 saved"));
    EXPECT_TRUE(face.toolTip().isEmpty());
    QMenu* menu = face.faceMenu();
    QStringList expected{QStringLiteral("Open clipboard…"), QStringLiteral("--")};
    for (int i = 0; i < 12; ++i)
        expected.append(QStringLiteral("Aa clip %1").arg(i));
    expected << QStringLiteral("--") << QStringLiteral("Pause history") << QStringLiteral("Clear history…");
    EXPECT_EQ(entries(*menu), expected);

    // The fourth clip, so copying the newest by mistake would fail. The bytes written are the
    // clip's own text, without the "Aa " mark of its label.
    entry(*menu, QStringLiteral("Aa clip 3"))->trigger();
    EXPECT_EQ(harness.service->status(), QStringLiteral("Copied"));
    const auto written = harness.pasteboard.data(0, QStringLiteral("text/plain"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, QByteArray("clip 3"));
}

TEST(ClipboardManagerWidget, PausingAndResumingTakeThePasteboardAsSeen)
{
    ClipboardViewsHarness harness(texts(3));
    ClipboardManagerWidget face(*harness.service, regular, nullptr, {});
    // Two copies put the pasteboard ahead of the service before the pause. Pausing must move
    // observedCount() to the current changeCount(), not just one step on, so that neither text is
    // still waiting to be taken in.
    harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("secret")}}});
    harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("secret 2")}}});
    entry(*face.faceMenu(), QStringLiteral("Pause history"))->trigger();
    EXPECT_TRUE(harness.service->paused());
    EXPECT_EQ(harness.service->observedCount(), harness.pasteboard.changeCount());
    EXPECT_EQ(face.subtitleText(), QStringLiteral("Paused · 3 saved"));

    // Copied while paused. Resuming moves the observed count past it too, which is why the
    // subtitle ends at "3 saved" and not 4.
    harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("later")}}});
    // Fetched again after the pause, so the entries are those of the new state, with resuming
    // offered instead of pausing.
    QMenu* menu = face.faceMenu();
    ASSERT_TRUE(entry(*menu, QStringLiteral("Resume history")));
    EXPECT_FALSE(entry(*menu, QStringLiteral("Pause history")));
    entry(*menu, QStringLiteral("Resume history"))->trigger();
    EXPECT_FALSE(harness.service->paused());
    EXPECT_EQ(harness.service->observedCount(), harness.pasteboard.changeCount());
    EXPECT_EQ(face.subtitleText(), QStringLiteral("3 saved"));
}

TEST(ClipboardManagerWidget, OnlyAnAcceptedAlertClearsTheHistory)
{
    struct Row {
        bool accept;
        qsizetype left;
    };
    for (const Row& row : {Row{false, 4}, Row{true, 0}}) {
        ClipboardViewsHarness harness(texts(4));
        ClipboardManagerWidget face(*harness.service, regular, nullptr, {});
        bool askedWhileConfirming = false;
        // Takes the place of the alert and returns its answer. It runs inside trigger() below, so
        // the stored flag shows both that the question was asked and that confirmingClear() was
        // true at that moment.
        face.setAsk([&](QWidget*) {
            askedWhileConfirming = face.confirmingClear();
            return row.accept;
        });
        // A fresh copy makes changeCount() run ahead, so the accepted case can show that clearing
        // also marks the pasteboard as seen.
        harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("on it")}}});
        entry(*face.faceMenu(), QStringLiteral("Clear history…"))->trigger();
        EXPECT_TRUE(askedWhileConfirming);
        EXPECT_FALSE(face.confirmingClear());
        EXPECT_EQ(harness.service->items().size(), row.left) << row.accept;
        if (row.accept) {
            EXPECT_EQ(harness.service->observedCount(), harness.pasteboard.changeCount());
            EXPECT_EQ(face.titleText(), QStringLiteral("Clipboard"));
            EXPECT_FALSE(entry(*face.faceMenu(), QStringLiteral("Clear history…"))->isEnabled());
        }
    }
}

TEST(ClipboardManagerWidget, TheNewestPictureReplacesTheSymbol)
{
    ClipboardViewsHarness harness({imageClip(40, 30, 5), textClip(QStringLiteral("older"), 50)});
    ClipboardManagerWidget face(*harness.service, regular, nullptr, {});
    QSignalSpy spy(&face, &ClipboardManagerWidget::pictureChanged);
    // The picture arrives after construction, so the test waits for it; the assertion that follows
    // stops the test before an empty optional could be read.
    waitUntil([&] { return face.picture().has_value(); });
    ASSERT_TRUE(face.picture());
    // Decoded at most twice the 22-point square, never per paint.
    EXPECT_LE(std::max(face.picture()->width(), face.picture()->height()), 44);
    EXPECT_EQ(face.titleText(), QStringLiteral("Copied image"));

    // Checked straight after the removal, with no wait: the picture must go at once, or the face
    // would pair an old picture with the new title.
    harness.service->remove(harness.service->items().first().id);
    EXPECT_FALSE(face.picture());
    EXPECT_EQ(face.titleText(), QStringLiteral("older"));
}

// A QLabel guesses the format by default and would render "<b>" as bold, so plain text has to be
// set explicitly. The "&" stays single here; doubling it belongs to the menu label.
TEST(ClipboardManagerWidget, TheTitleIsPlainTextAtEverySize)
{
    ClipboardViewsHarness harness({textClip(QStringLiteral("<b>bold</b> & co"))});
    for (const WidgetMetrics metrics : {regular, WidgetMetrics{54, 120}}) {
        ClipboardManagerWidget face(*harness.service, metrics, nullptr, {});
        auto* title = face.findChild<QLabel*>(QStringLiteral("ClipboardManagerWidget.Title"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(title->text(), QStringLiteral("<b>bold</b> & co"));
        face.resize(int(metrics.width), int(metrics.height));
        face.show();
        EXPECT_LE(title->geometry().right(), face.width()) << metrics.width;
    }
}
