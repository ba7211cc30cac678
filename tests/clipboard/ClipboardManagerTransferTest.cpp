/*
 * Checks what a stored clip hands back to the pasteboard when it is copied again or dragged. Items
 * are built by passing snapshots through Policy::item, in some tests altered by hand afterwards,
 * and then given to copyItems, writers and copyRepresentations, whose results are compared byte
 * for byte. The copying calls add a marker entry that writers leaves out, and the last test shows
 * why: the capture helper passes over a pasteboard that carries the marker.
 */
#include "clipboard/ClipboardManagerTransfer.h"

#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardTestSupport.h"
#include "platform/memory/MemoryPasteboard.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Transfer = ClipboardManagerTransfer;
namespace Policy = ClipboardManagerPasteboardPolicy;

TEST(ClipboardManagerTransfer, ALinkFromTextCopiesBackWithItsTextLinkAndMarker)
{
    // The space and newline around the address are deliberate: the text must come back with them,
    // while the link entry holds the bare address.
    const ClipboardManagerItem link = *Policy::item(textSnapshot(QStringLiteral(" https://example.com/a\n")));
    const QList<PasteboardItem> items = Transfer::copyItems(link);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first(), (PasteboardItem{{Policy::plainTextType, " https://example.com/a\n"},
                                             {Policy::linkType, "https://example.com/a"},
                                             {Policy::markerType, QByteArray(1, '\x01')}}));
    // Dragging carries the same without the marker.
    PasteboardItem dragged = items.first();
    dragged.remove(Policy::markerType);
    EXPECT_EQ(Transfer::writers(link), QList<PasteboardItem>{dragged});
}

TEST(ClipboardManagerTransfer, ALinkWithoutStoredDataGetsItsLinkAsLinkAndText)
{
    // Built by hand because an item from Policy::item would carry its stored text; here
    // originalURL is the only source for both entries.
    ClipboardManagerItem link;
    link.kind = ClipboardManagerKind::link;
    link.originalURL = QStringLiteral("https://example.com/b");
    EXPECT_EQ(Transfer::copyRepresentations(link),
              (PasteboardItem{{Policy::plainTextType, "https://example.com/b"},
                              {Policy::linkType, "https://example.com/b"},
                              {Policy::markerType, QByteArray(1, '\x01')}}));
}

struct EmptyCase {
    const char* name;
    ClipboardManagerItem item;
};

// Each item starts out valid and is then changed, so the check has to happen when the clip is
// written and not only when it is captured.
TEST(ClipboardManagerTransfer, ClipsThatNoLongerDescribeTheirKindWriteNothing)
{
    ClipboardManagerItem lostImage = *Policy::item(
        clipSnapshot({{Policy::pngType, encodedImage(4, 4)}, {Policy::plainTextType, "caption"}}));
    // The caption is still stored, but an image clip must not fall back to writing only its text.
    lostImage.representations.remove(Policy::pngType);
    ClipboardManagerItem badFiles = *Policy::item(
        fileSnapshot({QStringLiteral("file:///tmp/a"), QStringLiteral("file:///tmp/b"), QStringLiteral("file:///tmp/c")}));
    // Only the middle URL of three is bad, yet the whole list must be held back rather than
    // written with a gap.
    badFiles.originalFileURLs->replace(1, QStringLiteral("file:///tmp/b?x=1"));
    ClipboardManagerItem secretNow = *Policy::item(textSnapshot(QStringLiteral("plain words")));
    // The plain text stays harmless; the added HTML alone must stop the whole clip.
    secretNow.representations.insert(Policy::htmlType, "api_key=abc");
    ClipboardManagerItem stray = *Policy::item(textSnapshot(QStringLiteral("words")));
    stray.originalFileURLs = QStringList{QStringLiteral("file:///tmp/a")};

    const std::vector<EmptyCase> cases{
        {"image without image data", lostImage},
        {"file list with a query", badFiles},
        {"text that now holds a secret", secretNow},
        {"text with stray file URLs", stray},
    };
    for (const EmptyCase& c : cases) {
        EXPECT_TRUE(Transfer::copyItems(c.item).isEmpty()) << c.name;
        EXPECT_TRUE(Transfer::writers(c.item).isEmpty()) << c.name;
        EXPECT_TRUE(Transfer::copyRepresentations(c.item).isEmpty()) << c.name;
    }
}

TEST(ClipboardManagerTransfer, FilesCopyBackOneItemPerURL)
{
    // The escaped space and the localhost form must come back exactly as given, neither decoded
    // nor shortened.
    const QStringList urls{QStringLiteral("file:///tmp/a"), QStringLiteral("file:///tmp/b%20c"),
                           QStringLiteral("file://localhost/tmp/d")};
    const ClipboardManagerItem files = *Policy::item(fileSnapshot(urls));
    const QList<PasteboardItem> items = Transfer::copyItems(files);
    // Stops the test on a wrong count, since the loop below reads items by index.
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items.at(i), (PasteboardItem{{Policy::fileURLType, urls.at(i).toUtf8()},
                                               {Policy::markerType, QByteArray(1, '\x01')}}));
        EXPECT_EQ(Transfer::writers(files).at(i), (PasteboardItem{{Policy::fileURLType, urls.at(i).toUtf8()}}));
    }
}

TEST(ClipboardManagerTransfer, OnlyKeptTypesAreWrittenBack)
{
    ClipboardManagerItem text = *Policy::item(textSnapshot(QStringLiteral("words")));
    text.representations.insert(QStringLiteral("application/x-other"), "o");
    // A file URL is a known type, but it does not belong to a text clip and so has to be dropped
    // like the unknown one.
    text.representations.insert(Policy::fileURLType, "file:///tmp/a");
    const PasteboardItem written = Transfer::copyRepresentations(text);
    EXPECT_EQ(written.keys(), (QStringList{Policy::markerType, Policy::plainTextType}));
}

TEST(ClipboardManagerTransfer, ACopyBackIsNotCapturedAgain)
{
    MemoryPasteboard pasteboard;
    const ClipboardManagerItem text = *Policy::item(textSnapshot(QStringLiteral("again")));
    ASSERT_TRUE(pasteboard.write(Transfer::copyItems(text)));
    // The change count is read after the write, so the refusal comes from the marker and not from
    // an outdated count.
    EXPECT_FALSE(ClipboardManagerCaptureHelper::capture(pasteboard, pasteboard.changeCount()).has_value());
    // The same data without the marker is an ordinary copy.
    ASSERT_TRUE(pasteboard.write(Transfer::writers(text)));
    const std::optional<ClipboardManagerSnapshot> captured =
        ClipboardManagerCaptureHelper::capture(pasteboard, pasteboard.changeCount());
    ASSERT_TRUE(captured.has_value());
    // An equal fingerprint shows that the data survived the round trip as the same clip.
    EXPECT_EQ(Policy::item(*captured)->fingerprint, text.fingerprint);
}

} // namespace
