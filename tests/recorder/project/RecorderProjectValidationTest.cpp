/*
 * Edits a valid ten-second project in one way per row and checks that validation answers with the
 * exact sentence expected, or with none. The builders fill in timeline items, so a row spells out
 * just the values its rule looks at. The loop at the end makes a new sample for each row, applies
 * the edit, validates the result and compares it with a copy taken after the edit, so rows can't
 * affect one another and a check that alters the project is caught. Neighbouring rows often stand
 * on the two sides of one bound, which pins both the limit and its slack.
 */
#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectSamples.h"
#include "recorder/project/RecorderTestValues.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using test::refusal;
using test::sampleClip;
using test::sampleProject;

// Expected when a file URL carries a query, a fragment, a host or a ".." step. A scene with a web
// address gets a different sentence, about local media files.
const QString& unsafe = test::unsafeSentence;
// Expected for 257 annotations. Too many captions get the limit sentence for text overlays
// instead, so the two lists don't share a message.
const QString renderInvalid = QStringLiteral("The render settings contain an invalid value.");

// One edit and its outcome. Validation is compared by a single sentence, so a row that breaks two
// rules also fixes which of them is reported first.
struct Case {
    const char* name;
    std::function<void(RecorderProject&)> change; // applied to a ten-second project
    std::optional<QString> sentence;              // nothing: passes
};

// Each call makes a new id, so rows can add many regions without tripping the duplicate check; a
// row that wants a duplicate has to copy the id. The default spot and level are accepted, which
// leaves a row free to spoil just one value.
RecorderZoomRegion zoom(double start, double end, double x = 0.5, double y = 0.5, double level = 1.5)
{
    return RecorderZoomRegion{QUuid::createUuid(), start, end, x, y, level};
}

RecorderCaption caption(double start, double end)
{
    return RecorderCaption{QUuid::createUuid(), start, end, QStringLiteral("words")};
}

// The id is left to the default constructor. Rows rely on it being different each time: 256 of
// these pass, while two annotations with one id are refused.
RecorderAnnotation annotation(double start, double end)
{
    RecorderAnnotation a;
    a.start = start;
    a.end = end;
    return a;
}

// The layer takes (sourceEnd - sourceStart) / speed seconds of the timeline. Ten source seconds at
// speed 2, started at 5, last five seconds and end exactly at 10.
RecorderAudioRegion audio(double start, double sourceStart, double sourceEnd, double speed = 1,
                          const char* url = "file:///tmp/music.m4a")
{
    RecorderAudioRegion a;
    a.id = QUuid::createUuid();
    a.sourceURL = QUrl(QString::fromLatin1(url));
    a.sourceStart = sourceStart;
    a.sourceEnd = sourceEnd;
    a.start = start;
    a.speed = speed;
    return a;
}

// The timeline position comes first here but fourth in the struct, so the arguments are reordered
// below. Speed is fixed at 1: segment(5, 0, 5) covers 5 to 10 on the timeline.
RecorderWebcamSegment segment(double timelineStart, double sourceStart, double sourceEnd,
                              const char* url = "file:///tmp/cam.mov")
{
    return RecorderWebcamSegment{QUrl(QString::fromLatin1(url)), sourceStart, sourceEnd, timelineStart, 1};
}

TEST(RecorderProjectValidationTest, RulesHoldAtTheirBoundsAndBreakJustPastThem)
{
    // Rows capture this by reference, so it has to stay in the same scope as the table and its
    // loop.
    const QUrl queryURL(QStringLiteral("file:///tmp/a.mp4?x=1"));
    // Slack at the timeline's end is pinned from both sides: a trim may end at 10 + 1e-6 but not
    // at 10 + 2e-6, and a zoom may end 5e-7 late but not 2e-6. Audio ending 1e-5 late is refused
    // as well.
    const std::vector<Case> cases = {
        {"the sample", [](RecorderProject&) {}, std::nullopt},
        {"version 2", [](RecorderProject& p) { p.version = 2; },
         QStringLiteral("Recorder project version 2 is not supported.")},
        {"no scenes", [](RecorderProject& p) { p.clips.clear(); }, test::limitSentence("clips")},
        {"32 scenes",
         [](RecorderProject& p) {
             // The sample's own scene has to go first, or the loop would end at 33.
             p.clips.clear();
             for (int i = 0; i < 32; ++i)
                 p.clips.push_back(sampleClip(0, 1));
         },
         std::nullopt},
        {"33 scenes",
         [](RecorderProject& p) {
             // Nothing is cleared here: these 32 join the scene already in the sample and make 33.
             for (int i = 0; i < 32; ++i)
                 p.clips.push_back(sampleClip(0, 1));
         },
         test::limitSentence("clips")},
        {"a repeated scene id, the copy also too fast",
         [](RecorderProject& p) {
             // The copy keeps the id, and its speed of 5 is over the limit of 4 too. The expected
             // sentence is about ids, so duplicates have to be looked for before the scenes' own
             // values are checked.
             RecorderClip copy = p.clips[0];
             copy.speed = 5;
             p.clips.push_back(copy);
         },
         test::invalidSentence("clip IDs")},
        {"a scene of 0.1 s at a quarter speed",
         [](RecorderProject& p) {
             // (1.025 - 1.0) / 0.25 is 0.1 s, the shortest length allowed. In doubles the result
             // lands a hair below 0.1, so a strict comparison without slack would refuse this row.
             p.clips = {sampleClip(1.0, 1.025, 0.25)};
             // The sample's trim would run far past so short a timeline, so it is pulled in with
             // it.
             p.trimEnd = 0.1;
         },
         std::nullopt},
        {"speed 4.0001", [](RecorderProject& p) { p.clips[0].speed = 4.0001; },
         QStringLiteral("Scene speed must be between 0.25\u00D7 and 4\u00D7.")},
        {"web source", [](RecorderProject& p) { p.clips[0].sourceURL = QUrl(QStringLiteral("https://e.com/a.mp4")); },
         QStringLiteral("Scenes must use local media files.")},
        {"source with a query", [&](RecorderProject& p) { p.clips[0].sourceURL = queryURL; }, unsafe},
        {"trim of 0.099999 s",
         [](RecorderProject& p) {
             // The length is 1e-6 short of 0.1 s and still passes. The next row, 1e-4 short, does
             // not, so the slack lies between the two.
             p.trimStart = 5;
             p.trimEnd = 5.099999;
         },
         std::nullopt},
        {"trim of 0.0999 s",
         [](RecorderProject& p) {
             p.trimStart = 5;
             p.trimEnd = 5.0999;
         },
         test::invalidSentence("timeline trim")},
        {"trim end 1e-6 past the timeline", [](RecorderProject& p) { p.trimEnd = 10 + 1e-6; }, std::nullopt},
        {"trim end 2e-6 past the timeline", [](RecorderProject& p) { p.trimEnd = 10 + 2e-6; },
         test::invalidSentence("timeline trim")},
        {"negative trim start", [](RecorderProject& p) { p.trimStart = -0.001; }, test::invalidSentence("timeline trim")},
        {"NaN trim end", [](RecorderProject& p) { p.trimEnd = test::nan; }, test::invalidSentence("timeline trim")},
        {"a timeline of exactly 24 hours",
         [](RecorderProject& p) {
             // 345,600 source seconds at speed 4 play for 86,400 s, which is 24 hours.
             p.clips = {sampleClip(0, 345600, 4)};
             p.trimEnd = 86400;
         },
         std::nullopt},
        {"a timeline past 24 hours",
         [](RecorderProject& p) {
             // 345,604 / 4 is 86,401 s, one second too long.
             p.clips = {sampleClip(0, 345604, 4)};
             // The trim is kept well inside the timeline, so the refusal can come from nothing but
             // the timeline's length.
             p.trimEnd = 100;
         },
         test::invalidSentence("timeline trim")},
        {"style in other letter case", [](RecorderProject& p) { p.style = QStringLiteral("graphite frame"); },
         test::invalidSentence("style")},
        {"zoom strength 2", [](RecorderProject& p) { p.motionSettings.zoomStrength = 2; }, std::nullopt},
        {"zoom strength 2.01", [](RecorderProject& p) { p.motionSettings.zoomStrength = 2.01; },
         test::invalidSentence("motion settings")},
        {"zoom strength 0.99", [](RecorderProject& p) { p.motionSettings.zoomStrength = 0.99; },
         test::invalidSentence("motion settings")},
        {"32 zoom regions",
         [](RecorderProject& p) {
             // All regions cover the same second and still pass, so zooms may overlap; the count
             // alone decides.
             for (int i = 0; i < 32; ++i)
                 p.zoomRegions.push_back(zoom(0, 1));
         },
         std::nullopt},
        {"33 zoom regions",
         [](RecorderProject& p) {
             for (int i = 0; i < 33; ++i)
                 p.zoomRegions.push_back(zoom(0, 1));
         },
         test::limitSentence("zoom regions")},
        {"two zoom regions with one id",
         [](RecorderProject& p) {
             // The ranges lie apart and are valid by themselves, which leaves the shared id as the
             // fault. It is reported with the limit sentence for zoom regions, unlike repeated
             // clip or audio ids, which have their own.
             p.zoomRegions = {zoom(0, 1), zoom(2, 3)};
             p.zoomRegions[1].id = p.zoomRegions[0].id;
         },
         test::limitSentence("zoom regions")},
        {"zoom ending 5e-7 past the timeline", [](RecorderProject& p) { p.zoomRegions = {zoom(9, 10 + 5e-7)}; },
         std::nullopt},
        {"zoom ending 2e-6 past the timeline", [](RecorderProject& p) { p.zoomRegions = {zoom(9, 10 + 2e-6)}; },
         test::invalidSentence("zoom region")},
        {"zoom level 0.9", [](RecorderProject& p) { p.zoomRegions = {zoom(0, 1, 0.5, 0.5, 0.9)}; },
         test::invalidSentence("zoom region")},
        {"zoom of 0.0999 s", [](RecorderProject& p) { p.zoomRegions = {zoom(1, 1.0999)}; }, test::invalidSentence("zoom region")},
        {"zoom spot past the edge", [](RecorderProject& p) { p.zoomRegions = {zoom(0, 1, 1.01)}; },
         test::invalidSentence("zoom region")},
        {"1,000 captions",
         [](RecorderProject& p) {
             // The project accepts 1,000 captions, half of what the render options accept when
             // checked by themselves.
             for (int i = 0; i < 1000; ++i)
                 p.renderOptions.captions.push_back(caption(0, 1));
         },
         std::nullopt},
        {"1,001 captions",
         [](RecorderProject& p) {
             for (int i = 0; i < 1001; ++i)
                 p.renderOptions.captions.push_back(caption(0, 1));
         },
         test::limitSentence("text overlays")},
        {"256 annotations",
         [](RecorderProject& p) {
             for (int i = 0; i < 256; ++i)
                 p.renderOptions.annotations.push_back(annotation(0, 1));
         },
         std::nullopt},
        {"257 annotations",
         [](RecorderProject& p) {
             for (int i = 0; i < 257; ++i)
                 p.renderOptions.annotations.push_back(annotation(0, 1));
         },
         renderInvalid},
        {"a caption and an annotation sharing an id",
         [](RecorderProject& p) {
             p.renderOptions.captions = {caption(0, 1)};
             p.renderOptions.annotations = {annotation(0, 1)};
             // Ids have to be unique within one list, not across the two.
             p.renderOptions.annotations[0].id = p.renderOptions.captions[0].id;
         },
         std::nullopt},
        {"two annotations sharing an id",
         [](RecorderProject& p) {
             p.renderOptions.annotations = {annotation(0, 1), annotation(2, 3)};
             p.renderOptions.annotations[1].id = p.renderOptions.annotations[0].id;
         },
         test::invalidSentence("overlay IDs")},
        {"caption past the timeline", [](RecorderProject& p) { p.renderOptions.captions = {caption(9, 10.01)}; },
         test::invalidSentence("caption range")},
        {"caption outside the trim but inside the timeline",
         [](RecorderProject& p) {
             // Captions are measured against the whole timeline of ten seconds, not the trimmed
             // part, so shortening a trim doesn't make existing captions invalid.
             p.trimEnd = 2;
             p.renderOptions.captions = {caption(9, 10)};
         },
         std::nullopt},
        {"annotation past the timeline",
         [](RecorderProject& p) { p.renderOptions.annotations = {annotation(9, 10.01)}; }, test::invalidSentence("annotation range")},
        {"background with a query",
         [&](RecorderProject& p) {
             p.renderOptions.frameStyle.background = RecorderFrameStyle::Background::image;
             p.renderOptions.frameStyle.mediaURL = queryURL;
         },
         unsafe},
        {"annotation picture with a host",
         [](RecorderProject& p) {
             p.renderOptions.annotations = {annotation(0, 1)};
             p.renderOptions.annotations[0].kind = RecorderAnnotation::Kind::image;
             // With two slashes after the scheme, "server" is the URL's host; a local path would
             // have three.
             p.renderOptions.annotations[0].imageURL = QUrl(QStringLiteral("file://server/pic.png"));
         },
         unsafe},
        {"two audio layers with one id",
         [](RecorderProject& p) {
             p.renderOptions.audioTracks = {audio(0, 0, 1), audio(2, 0, 1)};
             p.renderOptions.audioTracks[1].id = p.renderOptions.audioTracks[0].id;
         },
         test::invalidSentence("audio IDs")},
        {"audio ending at the timeline's end", [](RecorderProject& p) { p.renderOptions.audioTracks = {audio(0, 0, 10)}; },
         std::nullopt},
        {"audio ending 1e-5 s past the timeline",
         [](RecorderProject& p) { p.renderOptions.audioTracks = {audio(0, 0, 10.00001)}; }, test::invalidSentence("audio range")},
        {"audio at double speed fitting", [](RecorderProject& p) { p.renderOptions.audioTracks = {audio(5, 0, 10, 2)}; },
         std::nullopt},
        {"audio with an unsafe source",
         [](RecorderProject& p) { p.renderOptions.audioTracks = {audio(0, 0, 1, 1, "file:///tmp/../a.m4a")}; }, unsafe},
        {"webcam file with a fragment",
         [](RecorderProject& p) { p.renderOptions.webcamURL = QUrl(QStringLiteral("file:///tmp/cam.mov#x")); }, unsafe},
        {"webcam piece ending at the timeline's end",
         [](RecorderProject& p) { p.renderOptions.webcamSegments = {segment(5, 0, 5)}; }, std::nullopt},
        {"webcam piece past the timeline",
         [](RecorderProject& p) { p.renderOptions.webcamSegments = {segment(5, 0, 5.01)}; }, test::invalidSentence("webcam range")},
        {"webcam piece with an unsafe source",
         [](RecorderProject& p) { p.renderOptions.webcamSegments = {segment(0, 0, 1, "file://h/cam.mov")}; }, unsafe},
    };
    for (const Case& c : cases) {
        RecorderProject project = sampleProject();
        c.change(project);
        // Copied after the edit, so the comparison below sees what validation did and not what the
        // row did.
        const RecorderProject before = project;
        EXPECT_EQ(refusal([&] { project.validate(); }), c.sentence) << c.name;
        // NaN is unequal to itself, so a project with a NaN trim end differs even from its own
        // copy. The second half lets that row through; for the others the first half has to hold.
        EXPECT_TRUE(project == before || before != before) << c.name << ": the check changes nothing";
    }
}

} // namespace
} // namespace pierlane
