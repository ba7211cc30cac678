// The page-preview block of a link clip: the one state it shows for each
// combination of address, previews switch, running fetch and pause, in both
// forms, and what its buttons ask of the service.

#include "clipboard/views/ClipboardManagerPreviewControls.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <QLabel>
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace preview_controls_test {

using State = ClipboardManagerPreviewControls::State;

// Gathers the text of every label below the content widget, at any depth. Whole lists are
// compared, so a surplus label fails a test just as a missing one does.
QStringList texts(const ClipboardManagerPreviewControls& block)
{
    QStringList list;
    for (const QLabel* label : block.content()->findChildren<QLabel*>())
        list.append(label->text());
    return list;
}

// Searches the block's present content at each call. The tests call it again after a state change
// instead of keeping a button from the state before.
QList<QAbstractButton*> buttons(const ClipboardManagerPreviewControls& block)
{
    return block.content()->findChildren<QAbstractButton*>();
}

// Returns a copy, which stays usable while the service changes its list. The match is on the full
// original text, and the result is empty when no clip has it.
std::optional<ClipboardManagerItem> find(const ClipboardManagerService& service, const QString& text)
{
    for (const ClipboardManagerItem& item : service.items()) {
        if (item.originalText == text)
            return item;
    }
    return std::nullopt;
}

} // namespace preview_controls_test

using namespace preview_controls_test;

TEST(ClipboardManagerPreviewControls, ShowsTheFirstStateThatAppliesInBothForms)
{
    const QString publicLink = QStringLiteral("https://example.com/page");
    const QString plainLink = QStringLiteral("http://example.com/page");
    const QString readyHelp = QStringLiteral("Contacts this website and its image host.");
    const QString pausedHelp = QStringLiteral("Resume history to load a preview.");
    // One row sets up the clip, the service and the form, then names everything the block should
    // show for them.
    struct Row {
        const char* name;
        QString link;
        bool previews;
        bool paused;
        bool withImage;
        bool compact;
        State state;
        // Expected labels in full; an empty list means that the block may show no text at all, as
        // in the compact ready form.
        QStringList texts;
        QString button; // empty: none
        bool buttonEnabled;
        QString tooltip; // of the text or the button
    };
    // The first row has two reasons to show no preview, a plain http address and previews switched
    // off, and the address wins. Being paused is no state of its own: the block stays ready with
    // its button disabled and explains itself in the help text. The compact ready form drops the
    // label, so there the tooltip alone carries that text.
    const Row rows[] = {
        {"not https, previews off", plainLink, false, false, false, false, State::noPublicAddress,
         {QStringLiteral("This link is saved without a web preview.")}, {}, false, {}},
        {"not https, compact", plainLink, true, false, false, true, State::noPublicAddress,
         {QStringLiteral("No web preview")}, {}, false, {}},
        {"previews off", publicLink, false, false, false, false, State::previewsOff,
         {QStringLiteral("Allow page previews in Clipboard options, then load a preview here.")}, {}, false,
         QStringLiteral("Allow page previews in Clipboard options to load an image for this link.")},
        {"previews off, compact", publicLink, false, false, false, true, State::previewsOff,
         {QStringLiteral("Previews off")}, {}, false,
         QStringLiteral("Allow page previews in Clipboard options to load an image for this link.")},
        {"ready", publicLink, true, false, false, false, State::ready, {readyHelp}, QStringLiteral("Load preview"),
         true, readyHelp},
        {"ready, compact", publicLink, true, false, false, true, State::ready, {}, QStringLiteral("Load preview"),
         true, readyHelp},
        {"ready with an image", publicLink, true, false, true, false, State::ready, {readyHelp},
         QStringLiteral("Refresh preview"), true, readyHelp},
        {"paused", publicLink, true, true, false, false, State::ready, {pausedHelp}, QStringLiteral("Load preview"),
         false, pausedHelp},
        {"paused, compact", publicLink, true, true, false, true, State::ready, {}, QStringLiteral("Load preview"),
         false, pausedHelp},
    };
    for (const Row& row : rows) {
        ClipboardManagerItem clip = linkClip(row.link);
        // Set before the harness and the block are built, so both get the clip with its image. The
        // image is what turns "Load preview" into "Refresh preview".
        if (row.withImage)
            clip.thumbnailPNG = encodedImage(20, 10);
        ClipboardViewsHarness harness({clip}, row.previews, row.paused);
        ClipboardManagerPreviewControls block(clip, *harness.service, row.compact);
        EXPECT_EQ(block.state(), row.state) << row.name;
        EXPECT_EQ(texts(block), row.texts) << row.name;
        const QList<QAbstractButton*> found = buttons(block);
        if (row.button.isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << row.name;
            // Rows without a button and without a tooltip make no claim about the label's tooltip,
            // so it is not looked at.
            if (!row.tooltip.isEmpty()) {
                const QList<QLabel*> labels = block.content()->findChildren<QLabel*>();
                ASSERT_EQ(labels.size(), 1) << row.name;
                EXPECT_EQ(labels.first()->toolTip(), row.tooltip) << row.name;
            }
            // Leaves before the button checks, which take the first element of a list that is
            // empty here.
            continue;
        }
        // Has to stop the test on any other count, since the checks below read the first button
        // without looking again.
        ASSERT_EQ(found.size(), 1) << row.name;
        EXPECT_EQ(found.first()->text(), row.button) << row.name;
        EXPECT_EQ(found.first()->objectName(), QStringLiteral("clipboard.loadPreview")) << row.name;
        EXPECT_EQ(found.first()->isEnabled(), row.buttonEnabled) << row.name;
        EXPECT_EQ(found.first()->toolTip(), row.tooltip) << row.name;
    }
}

TEST(ClipboardManagerPreviewControls, LoadingSelectsAndFetchesThenCancelReturnsAtOnce)
{
    for (bool compact : {false, true}) {
        // A second clip stands beside the link, so the service has more than one clip it could
        // select.
        ClipboardViewsHarness harness({textClip(QStringLiteral("other")), linkClip(QStringLiteral("https://example.com/a"))});
        ClipboardManagerService& service = *harness.service;
        // Takes the clip as the service holds it, because its id is compared with the service's
        // selected and fetching ids below.
        const std::optional<ClipboardManagerItem> link = find(service, QStringLiteral("https://example.com/a"));
        ASSERT_TRUE(link);
        const ClipboardManagerItem clip = *link;
        ClipboardManagerPreviewControls block(clip, service, compact);
        block.show();
        ASSERT_EQ(block.state(), State::ready);

        // One click has to do two things, select the clip and start its fetch. Nothing is waited
        // for afterwards, so both the service and the block must have changed by the time the
        // click returns.
        QTest::mouseClick(buttons(block).first(), Qt::LeftButton);
        EXPECT_EQ(service.selectedID(), clip.id);
        EXPECT_EQ(service.fetchingID(), clip.id);
        EXPECT_EQ(block.state(), State::fetching);
        // Read again after the click: the load button must have given way to a single cancel
        // button.
        const QList<QAbstractButton*> cancel = buttons(block);
        ASSERT_EQ(cancel.size(), 1);
        // The compact form shows no loading text, so its button says what is cancelled. The full
        // form has the label for that and keeps the button short. The accessible name is the same
        // in both.
        EXPECT_EQ(cancel.first()->text(), compact ? QStringLiteral("Cancel preview") : QStringLiteral("Cancel"));
        EXPECT_EQ(cancel.first()->accessibleName(), QStringLiteral("Cancel loading page preview"));
        EXPECT_EQ(texts(block), compact ? QStringList() : QStringList{QStringLiteral("Loading page preview…")});

        // Again there is no waiting: the fetch id must be gone and the load button back as soon as
        // the click returns, without the fetch having to finish first.
        QTest::mouseClick(cancel.first(), Qt::LeftButton);
        EXPECT_FALSE(service.fetchingID());
        EXPECT_EQ(block.state(), State::ready);
        EXPECT_EQ(buttons(block).first()->text(), QStringLiteral("Load preview"));
    }
}

TEST(ClipboardManagerPreviewControls, AnotherClipsFetchLeavesTheBlockReadyAndPausingDisablesIt)
{
    ClipboardViewsHarness harness(
        {linkClip(QStringLiteral("https://example.com/one")), linkClip(QStringLiteral("https://example.com/two"))});
    ClipboardManagerService& service = *harness.service;
    const std::optional<ClipboardManagerItem> first = find(service, QStringLiteral("https://example.com/one"));
    const std::optional<ClipboardManagerItem> second = find(service, QStringLiteral("https://example.com/two"));
    ASSERT_TRUE(first && second);
    const ClipboardManagerItem one = *first;
    const ClipboardManagerItem two = *second;
    ClipboardManagerPreviewControls block(one, service, false);
    // The block still shows the first clip while the fetch is started for the second, directly on
    // the service.
    service.select(two.id);
    service.requestPreview(two.id);
    ASSERT_EQ(service.fetchingID(), two.id);
    // A running fetch counts only for the clip it belongs to; the block must compare ids and not
    // just ask whether something is being fetched.
    EXPECT_EQ(block.state(), State::ready);
    // Handing the block the other clip is enough to show the fetch already running for it; no new
    // request is made.
    block.setItem(two);
    EXPECT_EQ(block.state(), State::fetching);
    // The end of the fetch may reach the service later, so the test waits for the id to clear
    // before it reads the block.
    harness.finishFetch();
    ASSERT_TRUE(waitUntil([&] { return !service.fetchingID(); }));
    EXPECT_EQ(block.state(), State::ready);

    // From here on only the service is changed. The block has to follow its settings without being
    // given the clip again.
    service.setPaused(true, 0);
    EXPECT_FALSE(buttons(block).first()->isEnabled());
    EXPECT_EQ(texts(block), QStringList{QStringLiteral("Resume history to load a preview.")});
    // History is still paused at this point, so this also shows that switched-off previews take
    // precedence over the pause.
    service.setPreviewsEnabled(false);
    EXPECT_EQ(block.state(), State::previewsOff);
}
