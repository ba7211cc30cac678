/*
 * Checks how a project is read from JSON, which documents are refused and with which sentence, and
 * how projects compare and encode. Most tests build a small valid document from real clips, change
 * one key, and decode it. Rule violations are compared by the sentence the user reads, while a
 * missing or mistyped key must raise the decoder's own error. The last test goes the other way,
 * from a project to JSON and back.
 */
#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectSamples.h"
#include "recorder/project/RecorderTestValues.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using test::jsonObject;
using test::refusal;
using test::sampleClip;
using test::sampleProject;

using test::unsafeSentence;

// Starts from a real clip, so the scene carries what toJson writes, including an id that is new on
// each call.
QJsonObject clipJson(double start, double end, double speed = 1)
{
    return sampleClip(start, end, speed).toJson();
}

// Version and clips are the two keys a document cannot do without; the tests below remove each in
// turn and expect an error.
QJsonObject document(const QJsonArray& clips)
{
    return QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("clips"), clips}};
}

TEST(RecorderProjectTest, AMinimalDocumentTakesEveryDefault)
{
    const QJsonObject scene = clipJson(0, 10, 2);
    const RecorderProject project = RecorderProject::fromJson(document({scene}));
    ASSERT_EQ(project.clips.size(), 1u);
    // The expected clip is decoded from the same JSON, since another sampleClip would have a
    // different id.
    EXPECT_EQ(project.clips[0], RecorderClip::fromJson(scene));
    EXPECT_EQ(project.version, 1);
    EXPECT_EQ(project.trimStart, 0);
    // With no trim in the document, the end defaults to the project's duration: 10 seconds of
    // source at speed 2 last 5.
    EXPECT_EQ(project.trimEnd, 5);
    EXPECT_EQ(project.style, QStringLiteral("Original"));
    EXPECT_TRUE(project.motionEnabled);
    EXPECT_EQ(project.motionSettings.preset, RecorderMotionPreset::balanced);
    EXPECT_EQ(project.motionSettings.zoomStrength, 1.65);
    EXPECT_EQ(project.motionSettings.easing, RecorderZoomEasing::smooth);
    EXPECT_TRUE(project.zoomRegions.empty());
    EXPECT_EQ(project.renderOptions, RecorderRenderOptions());
    EXPECT_EQ(project.exportSettings, RecorderExportSettings());
    EXPECT_EQ(refusal([&] { project.validate(); }), std::nullopt);
}

TEST(RecorderProjectTest, DurationIsTheScenesLaidEndToEnd)
{
    RecorderProject project;
    EXPECT_EQ(project.duration(), 0);
    // Each scene lasts its source range divided by its speed: 10 / 2 = 5 and (8 - 5) / 1 = 3,
    // together 8. Where in the source a scene starts makes no difference.
    project.clips = {sampleClip(0, 10, 2), sampleClip(5, 8, 1)};
    EXPECT_EQ(project.duration(), 8);
    EXPECT_EQ(RecorderProject::fromJson(document({clipJson(0, 10, 2), clipJson(5, 8)})).trimEnd, 8);
}

TEST(RecorderProjectTest, DecodingRefusesWhatTheDocumentRulesRefuse)
{
    QJsonArray thirtyTwo;
    for (int i = 0; i < 32; ++i)
        thirtyTwo.append(clipJson(0, 1));
    QJsonArray thirtyThree = thirtyTwo;
    // The 33rd is not even a scene: it is refused before it is read.
    thirtyThree.append(QStringLiteral("not a scene"));
    // The object is taken by value, so the caller's document stays as it was and calls can be
    // nested to change two keys. An existing key is replaced.
    auto with = [](QJsonObject object, const char* key, const QJsonValue& value) {
        object.insert(QString::fromLatin1(key), value);
        return object;
    };
    const QJsonObject one = document({clipJson(0, 10)});
    struct Case {
        const char* name;
        QJsonObject json;
        std::optional<QString> sentence; // nothing: decodes
    };
    // Order matters in two rows. The version is judged before the scenes, so version 2 with the
    // number 5 as its clips still gives the version sentence, and the scene count is judged before
    // any scene is read. A null style or trim counts as absent and decodes, and unknown keys are
    // ignored.
    const std::vector<Case> cases = {
        {"32 scenes", with(document(thirtyTwo), "trimEnd", 32), std::nullopt},
        {"33 scenes", document(thirtyThree), QStringLiteral("The recorder project exceeds the clips limit.")},
        {"no scenes", document({}), QStringLiteral("The recorder project exceeds the clips limit.")},
        {"version 2 with unreadable scenes", with(with(one, "version", 2), "clips", 5),
         QStringLiteral("Recorder project version 2 is not supported.")},
        {"version 0", with(one, "version", 0), QStringLiteral("Recorder project version 0 is not supported.")},
        {"null style", with(one, "style", QJsonValue::Null), std::nullopt},
        {"graphite frame", with(one, "style", QStringLiteral("Graphite frame")), std::nullopt},
        {"lower-case style", with(one, "style", QStringLiteral("original")),
         QStringLiteral("The recorder project has invalid style.")},
        {"unknown style", with(one, "style", QStringLiteral("Neon")),
         QStringLiteral("The recorder project has invalid style.")},
        {"null trim", with(with(one, "trimStart", QJsonValue::Null), "trimEnd", QJsonValue::Null), std::nullopt},
        {"unknown keys", with(one, "futureKey", QStringLiteral("x")), std::nullopt},
        {"web source", document({jsonObject(R"({"sourceURL":"https://example.com/a.mp4","start":0,"end":5})")}),
         QStringLiteral("Scenes must use local media files.")},
        {"source with a query", document({jsonObject(R"({"sourceURL":"file:///tmp/a.mp4?x","start":0,"end":5})")}),
         unsafeSentence},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { RecorderProject::fromJson(c.json); }), c.sentence) << c.name;
    }
    // The decoder's own errors: a missing or mistyped required key.
    QJsonObject noVersion = one;
    noVersion.remove(QStringLiteral("version"));
    QJsonObject noClips = one;
    noClips.remove(QStringLiteral("clips"));
    // Required types are strict: the text "1" and the number 1.5 are no version, the number 1 is
    // no bool, and an object is no list.
    for (const QJsonObject& json : {noVersion, noClips, with(one, "version", QStringLiteral("1")),
                                    with(one, "version", 1.5), with(one, "motionEnabled", 1),
                                    with(one, "zoomRegions", QJsonObject())}) {
        EXPECT_THROW(RecorderProject::fromJson(json), JsonDecodeError);
    }
}

TEST(RecorderProjectTest, EqualValuesEncodeAlikeAndOneChangedOptionMakesThemUnequal)
{
    const RecorderProject project = sampleProject();
    RecorderProject otherOption = project;
    otherOption.renderOptions.webcamMirror = !otherOption.renderOptions.webcamMirror;
    RecorderProject otherExport = project;
    otherExport.exportSettings.gifFPS = 16;
    RecorderProject nanTrim = project;
    // NaN is unequal to itself, so a project holding one is unequal even to itself. Code that
    // compares projects to detect a change would see one every time.
    nanTrim.trimStart = test::nan;
    EXPECT_EQ(project, RecorderProject(project));
    EXPECT_NE(project, otherOption);
    EXPECT_NE(project, otherExport);
    EXPECT_NE(nanTrim, nanTrim);
    EXPECT_EQ(project.toJson(), RecorderProject(project).toJson());
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order toJson
    // inserts them in. A key added to or dropped from the format fails here.
    EXPECT_EQ(project.toJson().keys(),
              QStringList({"clips", "exportSettings", "motionEnabled", "motionSettings", "renderOptions", "style",
                           "trimEnd", "trimStart", "version", "zoomRegions"}));
    // Reading back what was written must give an equal project, clip id included.
    EXPECT_EQ(RecorderProject::fromJson(project.toJson()), project);
}

} // namespace
} // namespace pierlane
