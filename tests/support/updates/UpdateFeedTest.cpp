// The update feed's format and its check: the signed-feed block, the
// signature through OpenSSL (the standard's vectors, then feeds signed by
// openssl's own command), the appcast's items and the version order.
#include "UpdateFeedFixture.h"

#include "platform/linux/OpenSslSignatureVerifier.h"
#include "support/FeedUpdater.h"
#include "support/UpdateFeed.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Builds the closing comment of a signed feed: the marker line, the labelled signature in Base64
// and the end line. The length is not checked, so the tests can also make blocks with too few or
// too many bytes.
QByteArray block(const QByteArray& signature)
{
    return "<!-- pierlane-signed-feed\ned25519: " + signature.toBase64() + "\n-->\n";
}

TEST(UpdateFeed, TheSignedBlockClosesTheFeedAndCarriesSixtyFourBytes)
{
    const QByteArray body = "<rss version=\"2.0\"><channel/></rss>\n";
    // Splitting checks the form and the length but not the signature itself, so any 64 bytes will
    // do.
    const QByteArray signature(64, '\x5a');
    struct Case {
        const char* name;
        QByteArray feed;
        bool split;
    };
    // The end line may lack its line break and white space may follow it, but nothing else may, so
    // no unsigned content can trail the block. The cut at 40 keeps the 26 bytes of the marker
    // line, the 9 of the label and 5 Base64 characters. Signatures of 63 and 65 bytes are proper
    // Base64 and fail by length alone.
    const std::vector<Case> cases{
        {"well formed", body + block(signature), true},
        {"without the last line break", body + block(signature).chopped(1), true},
        {"white space after", body + block(signature) + "\n \r\n\t", true},
        {"no block", body, false},
        {"cut block", body + block(signature).left(40), false},
        {"cut signature", body + block(signature.left(63)), false},
        {"long signature", body + block(signature + "x"), false},
        {"not Base64", body + "<!-- pierlane-signed-feed\ned25519: ***\n-->\n", false},
        {"another label", body + "<!-- pierlane-signed-feed\nrsa: " + signature.toBase64() + "\n-->\n", false},
        {"bytes after", body + block(signature) + "<extra/>", false},
        {"marker run on", body + "<!-- pierlane-signed-feedx\ned25519: " + signature.toBase64() + "\n-->\n", false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UpdateFeed::SignedFeed> split = UpdateFeed::splitSigned(c.feed);
        ASSERT_EQ(split.has_value(), c.split);
        if (split) {
            // The body must come back byte for byte, with its final line break, because these are
            // the bytes the signature covers.
            EXPECT_EQ(split->body, body);
            EXPECT_EQ(split->signature, signature);
        }
    }
    // Only the last block counts; an earlier one belongs to the signed bytes.
    const QByteArray twice = body + block(QByteArray(64, '\x01')) + block(signature);
    // Taking the first block instead would give the signature of 0x01 bytes and leave the second
    // block as content after the end.
    const std::optional<UpdateFeed::SignedFeed> last = UpdateFeed::splitSigned(twice);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->signature, signature);
    EXPECT_EQ(last->body, body + block(QByteArray(64, '\x01')));
}

TEST(UpdateFeed, OpenSslVerifiesTheStandardsVectorsAndNothingElse)
{
    // RFC 8032, section 7.1, tests 1 and 2.
    const QByteArray key1 = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray signature1 = QByteArray::fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const QByteArray key2 = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray message2 = QByteArray::fromHex("72");
    const QByteArray signature2 = QByteArray::fromHex(
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    // Changes one bit and keeps the length at 64, so the refusal comes from the verification and
    // not from a length check.
    QByteArray flippedSignature = signature2;
    flippedSignature[10] = char(flippedSignature[10] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray key;
        QByteArray message;
        QByteArray signature;
        bool valid;
    };
    // The first vector signs an empty message, which is valid input. A key or signature of the
    // wrong length, or no key at all, gives a plain false like any other mismatch.
    const std::vector<Case> cases{
        {"test 1", key1, QByteArray(), signature1, true},
        {"test 2", key2, message2, signature2, true},
        {"flipped message byte", key2, QByteArray::fromHex("73"), signature2, false},
        {"flipped signature byte", key2, message2, flippedSignature, false},
        {"wrong key", key1, message2, signature2, false},
        {"message appended", key2, message2 + "x", signature2, false},
        {"cut signature", key2, message2, signature2.left(63), false},
        {"cut key", key2.left(31), message2, signature2, false},
        {"no key", QByteArray(), message2, signature2, false},
    };
    const OpenSslSignatureVerifier verifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifier.verifyEd25519(c.key, c.message, c.signature), c.valid);
    }
}

TEST(UpdateFeed, TheAppcastGivesItsVersionedItemsInOrder)
{
    // The first item has 200 as the version to compare and 2.0 as the one to show, and blanks
    // around its notes address. The second has no version and is left out without spoiling the
    // rest. The third gives its version as an element, which also serves as the shown one, and its
    // unknown nested elements are skipped.
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n"
        "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
        "<title>PierLane</title>"
        "<item><title>Two</title><sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
        "<sparkle:releaseNotesLink> https://example.org/notes/2 </sparkle:releaseNotesLink>"
        "<enclosure url=\"https://example.org/PierLane-2.0.tar.gz\" sparkle:version=\"200\" length=\"5\"/></item>"
        "<item><title>No version</title><enclosure url=\"https://example.org/x.tar.gz\"/></item>"
        "<item><title>By element</title><sparkle:version>1.9</sparkle:version>"
        "<enclosure url=\"https://example.org/PierLane-1.9.tar.gz\"/><unknown><deep/></unknown></item>"
        "</channel></rss>";
    const std::optional<QList<AppcastItem>> items = UpdateFeed::parseAppcast(xml);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(0), (AppcastItem{QStringLiteral("Two"), QStringLiteral("200"), QStringLiteral("2.0"),
                                         QUrl(QStringLiteral("https://example.org/PierLane-2.0.tar.gz")),
                                         QUrl(QStringLiteral("https://example.org/notes/2"))}));
    EXPECT_EQ(items->at(1), (AppcastItem{QStringLiteral("By element"), QStringLiteral("1.9"), QStringLiteral("1.9"),
                                         QUrl(QStringLiteral("https://example.org/PierLane-1.9.tar.gz")), QUrl()}));

    struct Case {
        const char* name;
        QByteArray xml;
        bool readable;
    };
    // Readable means that a list came back, even one without items, as for the empty channel. A
    // document type is refused even where the XML is well formed, so a feed cannot declare
    // entities of its own.
    const std::vector<Case> cases{
        {"empty channel", "<rss><channel/></rss>", true},
        {"not xml", "PierLane 2.0", false},
        {"empty", "", false},
        {"another root", "<feed><channel/></feed>", false},
        {"unclosed", "<rss><channel><item>", false},
        {"two roots", "<rss/><rss/>", false},
        {"document type", "<!DOCTYPE rss [<!ENTITY a \"aaaa\">]><rss><channel><item><title>&a;</title></item>"
                          "</channel></rss>", false},
        {"undeclared entity", "<rss><channel><title>&nope;</title></channel></rss>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateFeed::parseAppcast(c.xml).has_value(), c.readable);
    }
}

TEST(UpdateFeed, VersionsCompareByTheirNumbersAndPreReleasesComeFirst)
{
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text, and missing
    // parts count as zero, which makes 2 equal to 2.0.0. Letters after a number rank below the
    // bare number: 2.0b1, then 2.0rc1, then 2.0, then 2.0.1. Leading zeros carry no weight, and an
    // empty version is the lowest. The row with 30 digits does not fit a 64-bit integer and still
    // has to differ in its last digit.
    const std::vector<Case> cases{
        {"1.0", "1.0", 0},
        {"2", "2.0", 0},
        {"2.0.0", "2", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2.0.1", "2.0", 1},
        {"2.0b1", "2.0", -1},
        {"2.0", "2.0b1", 1},
        {"2.0b2", "2.0b1", 1},
        {"2.0b1", "2.0rc1", -1},
        {"2.0.1", "2.0b1", 1},
        {"010", "9", 1},
        {"1.0", "", 1},
        {"123456789012345678901234567890", "123456789012345678901234567889", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        // The result is compared with exactly -1, 0 or 1, so a difference of another size would
        // fail.
        EXPECT_EQ(UpdateFeed::compareVersions(QString::fromLatin1(c.left), QString::fromLatin1(c.right)), c.order);
    }
    // The newest item is neither first nor last. For an installed 1.2 the answer is 1.10; for an
    // installed 1.10 there is none, as an equal version is not an update.
    const QList<AppcastItem> items{
        {QStringLiteral("a"), QStringLiteral("1.2"), QStringLiteral("1.2"), {}, {}},
        {QStringLiteral("b"), QStringLiteral("1.10"), QStringLiteral("1.10"), {}, {}},
        {QStringLiteral("c"), QStringLiteral("1.9"), QStringLiteral("1.9"), {}, {}},
    };
    EXPECT_EQ(UpdateFeed::newestUpdate(items, QStringLiteral("1.2"))->title, QStringLiteral("b"));
    EXPECT_EQ(UpdateFeed::newestUpdate(items, QStringLiteral("1.10")), std::nullopt);
    EXPECT_EQ(UpdateFeed::newestUpdate({}, QStringLiteral("1.0")), std::nullopt);
}

TEST(UpdateFeed, AFeedIsReadOnlyWhenOpensslsSignatureByTheBuildsKeyHolds)
{
    // Provides the keys and the signing command only. The server is not started, because checkFeed
    // takes the feed's bytes directly.
    UpdateFeedFixture fixture;
    ASSERT_TRUE(fixture.ok());
    const QByteArray body = appcast({QStringLiteral("1.0"), QStringLiteral("2.0")});
    ASSERT_TRUE(fixture.sign(QStringLiteral("good.xml"), body));
    ASSERT_TRUE(fixture.sign(QStringLiteral("other.xml"), body, QStringLiteral("other")));
    ASSERT_TRUE(fixture.sign(QStringLiteral("old.xml"), appcast({QStringLiteral("1.0")})));
    // Carries a valid signature over XML that breaks off, so it gets past the signature and fails
    // in the parser.
    ASSERT_TRUE(fixture.sign(QStringLiteral("garbage.xml"), "<rss><channel>"));
    const QByteArray good = fixture.read(QStringLiteral("good.xml"));
    ASSERT_TRUE(good.endsWith("-->\n"));
    // A signed feed starts with its body, so a position in the body is also valid in the whole
    // feed. The first 2.0 is the version of the rss element, not of an item: a change to any
    // signed byte has to count.
    QByteArray flipped = good;
    flipped[body.indexOf("2.0")] = '3';
    QByteArray flippedSignature = good;
    // The label takes 9 characters, so this is the fourth Base64 character. Swapping it for
    // another letter keeps the block well formed with 64 bytes, and only the verification can
    // notice.
    flippedSignature[good.indexOf("ed25519: ") + 12] = flippedSignature[good.indexOf("ed25519: ") + 12] == 'A' ? 'B' : 'A';
    const QByteArray cut = good.left(good.lastIndexOf("-->"));

    const UpdaterError::Code signature = UpdaterError::signatureError;
    struct Case {
        const char* name;
        QByteArray feed;
        QString key;
        std::optional<int> error;
    };
    // The errors show what is decided first. The oversized feed has a valid signature and only
    // spaces added, yet it is reported for its size. A missing or cut block gives the same error
    // as a wrong signature, and a parse error appears only once the signature holds.
    const std::vector<Case> cases{
        {"good", good, QStringLiteral("feed"), std::nullopt},
        {"flipped byte", flipped, QStringLiteral("feed"), signature},
        {"flipped signature", flippedSignature, QStringLiteral("feed"), signature},
        {"wrong key", fixture.read(QStringLiteral("other.xml")), QStringLiteral("feed"), signature},
        {"the other key's own feed", fixture.read(QStringLiteral("other.xml")), QStringLiteral("other"), std::nullopt},
        {"cut block", cut, QStringLiteral("feed"), signature},
        {"unsigned", body, QStringLiteral("feed"), signature},
        {"nothing newer", fixture.read(QStringLiteral("old.xml")), QStringLiteral("feed"), UpdaterError::noUpdateError},
        {"signed but unreadable", fixture.read(QStringLiteral("garbage.xml")), QStringLiteral("feed"),
            UpdaterError::appcastParseError},
        {"too large", good + QByteArray(UpdateFeed::maximumSize, ' '), QStringLiteral("feed"),
            UpdaterError::feedTooLargeError},
    };
    const OpenSslSignatureVerifier verifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FeedUpdater::Verdict verdict =
            FeedUpdater::checkFeed(c.feed, fixture.publicKey(c.key), verifier, QStringLiteral("1.0"));
        // Fatal on a mismatch, because the branches below read the optional that the row promises.
        ASSERT_EQ(verdict.error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(verdict.error->code, *c.error);
            EXPECT_EQ(verdict.error->domain, UpdaterError::updaterDomain);
            // A verdict holds either an error or an update. Finding nothing newer is also reported
            // as an error, with its own code.
            EXPECT_FALSE(verdict.update);
        } else {
            ASSERT_TRUE(verdict.update);
            EXPECT_EQ(verdict.update->displayVersionString, QStringLiteral("2.0"));
            EXPECT_EQ(verdict.update->fileURL, QUrl(QStringLiteral("https://downloads.example.org/PierLane-2.0.tar.gz")));
        }
    }
}

} // namespace
