/*
 * Pins two contracts of the project error: the exact sentence each case shows, and equality that
 * depends on both the case and the data it carries. Other tests compare thrown errors with ==, so
 * a loose comparison here would weaken them too. Media references are checked the same way, with
 * the addition that equal ones must hash alike, since they are used in a QSet.
 */
#include "recorder/project/RecorderProjectError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace pierlane {
namespace {

using Media = RecorderProjectMissingMedia;
using Reference = RecorderProjectMediaReference;

// A fixed identifier, so that separate calls build equal values and a row can reuse the same id in
// different kinds of reference.
const QUuid sceneId = QUuid(QStringLiteral("{0B3E5A5C-3D5F-4C41-9E0B-7B1C2D3E4F50}"));

// Each call builds the list anew, so two results are equal by content and not because they are one
// object. The entries differ in reference, file and reason, which lets a test change one aspect
// alone.
QList<Media> threeMissing()
{
    return {
        {Reference::clip(sceneId), QUrl(QStringLiteral("file:///tmp/a.mp4")), Media::Reason::missing},
        {Reference::webcam(), QUrl(QStringLiteral("file:///tmp/w.mov")), Media::Reason::unauthorized},
        {Reference::webcamSegment(2), QUrl(QStringLiteral("file:///tmp/s.mov")), Media::Reason::unreadable},
    };
}

// One error with its full sentence. The text is spelt out instead of being assembled, so a change
// in wording has to be made here as well.
struct SentenceCase {
    const char* name;
    RecorderProjectError error;
    const char* expected;
};

TEST(RecorderProjectErrorTest, EachCaseHasItsSentence)
{
    // The three io rows share one sentence whatever the errno, zero included, so the number is not
    // shown to the user. The missing-media sentence prints the length of the list, and an empty
    // list gives 0 rather than an error.
    const std::vector<SentenceCase> cases = {
        {"version 2", RecorderProjectError::unsupportedVersion(2), "Recorder project version 2 is not supported."},
        {"negative version", RecorderProjectError::unsupportedVersion(-7),
         "Recorder project version -7 is not supported."},
        {"invalid nesting", RecorderProjectError::invalid(QStringLiteral("JSON nesting")),
         "The recorder project has invalid JSON nesting."},
        {"clip limit", RecorderProjectError::limit(QStringLiteral("clips")),
         "The recorder project exceeds the clips limit."},
        {"three missing media", RecorderProjectError::missingMedia(threeMissing()),
         "Relink 3 unavailable media reference(s)."},
        {"no missing media", RecorderProjectError::missingMedia({}), "Relink 0 unavailable media reference(s)."},
        {"unknown clip", RecorderProjectError::unknownClip(sceneId),
         "The clip to relink is no longer in this project."},
        {"io ENOENT", RecorderProjectError::io(ENOENT), "The recorder project file could not be read or written."},
        {"io EBUSY", RecorderProjectError::io(EBUSY), "The recorder project file could not be read or written."},
        {"io zero", RecorderProjectError::io(0), "The recorder project file could not be read or written."},
        {"unsafe URL", RecorderProjectError::unsafeURL(), "Choose a local file with a safe media reference."},
        {"source overwrite", RecorderProjectError::sourceOverwrite(),
         "A recorder project cannot replace source media."},
    };
    // The sentence is available twice, as a QString and through what(), and both have to agree
    // with the table.
    for (const SentenceCase& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_STREQ(c.error.what(), c.expected) << c.name;
    }
}

// A pair of errors and whether they must compare equal.
struct EqualityCase {
    const char* name;
    RecorderProjectError a;
    RecorderProjectError b;
    bool equal;
};

TEST(RecorderProjectErrorTest, EqualByCaseAndPayload)
{
    // Swapping the first two entries keeps the same set of media, so the row using it fails only
    // if the comparison ignores order.
    QList<Media> reordered = threeMissing();
    std::swap(reordered[0], reordered[1]);
    QList<Media> otherReason = threeMissing();
    // Only the reason of the third entry changes. Its reference and URL stay the same, so the
    // comparison has to reach into each entry, and as far as the last one.
    otherReason[2].reason = Media::Reason::unsafe;
    // invalid("text") and limit("text") carry the same string, so comparing payloads alone would
    // call them equal. The same holds for cases without any payload, such as unsafeURL and
    // sourceOverwrite, which differ by case only.
    const std::vector<EqualityCase> cases = {
        {"same version", RecorderProjectError::unsupportedVersion(2), RecorderProjectError::unsupportedVersion(2), true},
        {"other version", RecorderProjectError::unsupportedVersion(2), RecorderProjectError::unsupportedVersion(3),
         false},
        {"same text", RecorderProjectError::invalid(QStringLiteral("style")),
         RecorderProjectError::invalid(QStringLiteral("style")), true},
        {"other text", RecorderProjectError::invalid(QStringLiteral("style")),
         RecorderProjectError::invalid(QStringLiteral("clip IDs")), false},
        {"invalid and limit with one text", RecorderProjectError::invalid(QStringLiteral("text")),
         RecorderProjectError::limit(QStringLiteral("text")), false},
        {"same media", RecorderProjectError::missingMedia(threeMissing()),
         RecorderProjectError::missingMedia(threeMissing()), true},
        {"media in another order", RecorderProjectError::missingMedia(threeMissing()),
         RecorderProjectError::missingMedia(reordered), false},
        {"media with another reason", RecorderProjectError::missingMedia(threeMissing()),
         RecorderProjectError::missingMedia(otherReason), false},
        {"same clip", RecorderProjectError::unknownClip(sceneId), RecorderProjectError::unknownClip(sceneId), true},
        {"other clip", RecorderProjectError::unknownClip(sceneId),
         RecorderProjectError::unknownClip(QUuid::createUuid()), false},
        {"same errno", RecorderProjectError::io(EBUSY), RecorderProjectError::io(EBUSY), true},
        {"other errno", RecorderProjectError::io(EBUSY), RecorderProjectError::io(EEXIST), false},
        {"unsafe", RecorderProjectError::unsafeURL(), RecorderProjectError::unsafeURL(), true},
        {"unsafe and overwrite", RecorderProjectError::unsafeURL(), RecorderProjectError::sourceOverwrite(), false},
    };
    for (const EqualityCase& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // The operands are swapped to show that the comparison gives the same answer in both
        // directions.
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
}

TEST(RecorderProjectErrorTest, MediaReferencesHashAndCompareByCaseAndPayload)
{
    const QUuid other = QUuid::createUuid();
    struct Case {
        const char* name;
        Reference a;
        Reference b;
        bool equal;
    };
    // A clip and an audio track with one id must stay distinct, or an entry for one could stand in
    // for the other in a set or map.
    const std::vector<Case> cases = {
        {"clip with one id", Reference::clip(sceneId), Reference::clip(sceneId), true},
        {"clip and audio with one id", Reference::clip(sceneId), Reference::audio(sceneId), false},
        {"annotation with other ids", Reference::annotation(sceneId), Reference::annotation(other), false},
        {"segment 0 and 1", Reference::webcamSegment(0), Reference::webcamSegment(1), false},
        {"webcam and background", Reference::webcam(), Reference::background(), false},
        {"webcam twice", Reference::webcam(), Reference::webcam(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        // Hashes are compared for equal pairs only. Unequal references may share a hash without
        // breaking a QSet, so requiring different hashes would be wrong.
        if (c.equal) {
            EXPECT_EQ(qHash(c.a), qHash(c.b)) << c.name;
        }
    }
    // Three entries go in and two remain: the second webcam reference is dropped as a duplicate,
    // which needs both operator== and qHash to work.
    const QSet<Reference> set = {Reference::webcam(), Reference::webcam(), Reference::clip(sceneId)};
    EXPECT_EQ(set.size(), 2);
}

} // namespace
} // namespace pierlane
