/*
 * Checks how a motion track is decoded from JSON, written back, sampled at an instant and loaded
 * from the sidecar beside a video. Decoding and loading are tested apart because they differ in
 * strictness: fromJson checks keys and types, while load also refuses values out of range, times
 * going back, tracks with no content and files that are too large. Most tests are tables of named
 * cases run in a loop, with the name traced on failure. The loading tests write the sidecar into a
 * temporary folder first and then pass load the video's URL, though no video exists there.
 */
#include "recorder/capture/RecordingMotionTrack.h"

#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace pierlane;

namespace {

// Turns a decoding error into an empty optional, so accepted and refused texts can share one
// table. Text that is not JSON becomes an empty object and is then refused for its missing
// samples, not for its syntax.
std::optional<RecordingMotionTrack> decodedTrack(const char* text)
{
    try {
        return RecordingMotionTrack::fromJson(QJsonDocument::fromJson(QByteArray(text)).object());
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

// Without the second argument smoothInterpolation stays absent, which is distinct from false when
// tracks are compared or written.
RecordingMotionTrack cameraTrack(std::vector<RecordingMotionSample> samples, std::optional<bool> smooth = std::nullopt)
{
    RecordingMotionTrack track;
    track.samples = std::move(samples);
    track.smoothInterpolation = smooth;
    return track;
}

// Interpolated values carry rounding errors, so they are compared within a tolerance, tighter for
// the time than for position and zoom.
void expectSample(const RecordingMotionSample& actual, const RecordingMotionSample& expected)
{
    EXPECT_NEAR(actual.time, expected.time, 1e-12);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.zoom, expected.zoom, 1e-9);
}

// A take's video and its sidecar in a folder of the test's own.
class MotionSidecarFolder {
public:
    QString video() const { return m_dir.filePath(QStringLiteral("Demo.mp4")); }
    QString sidecar() const { return m_dir.filePath(QStringLiteral("Demo.mp4.pierlane-motion.json")); }
    QUrl videoUrl() const { return QUrl::fromLocalFile(video()); }
    // The ASSERT macros return from this helper only. After a failed write the calling test goes
    // on, with the failure recorded.
    void writeSidecar(const QByteArray& bytes) const
    {
        QFile file(sidecar());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Builds the text by hand, so it can exceed the count that save accepts. 17 significant digits are
// enough to read the same double back. A count of 0 gives an empty list.
QByteArray sampleListText(int count, double step)
{
    QByteArray text = "{\"samples\":[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += "{\"time\":" + QByteArray::number(i * step, 'g', 17) + ",\"x\":0.5,\"y\":0.5,\"zoom\":1}";
    }
    return text + "]}";
}

} // namespace

TEST(RecordingMotionTrack, ReadsTheStoredForm)
{
    RecordingMotionTrack full = cameraTrack({{0, 0.5, 0.5, 1}, {0.4, 0.55, 0.45, 1.2}}, true);
    // The values stand for time, x, y, visible, pressed and clicked, in that order, as the JSON of
    // the first case shows.
    full.pointerSamples = std::vector<RecorderCursorSample>{{0.4, 0.6, 0.4, true, false, true}};
    full.sourceCursorHidden = false;
    struct Case {
        const char* name;
        const char* text;
        std::optional<RecordingMotionTrack> expected;
    };
    // Extra keys are ignored and a null optional field counts as absent, but samples must be a
    // list, even if an empty one. There is no conversion between types: the text "1" is not a time
    // and the number 1 is not a flag.
    const std::vector<Case> cases{
        {"every key",
         R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1},{"time":0.4,"x":0.55,"y":0.45,"zoom":1.2}],)"
         R"("smoothInterpolation":true,"sourceCursorHidden":false,)"
         R"("pointerSamples":[{"time":0.4,"x":0.6,"y":0.4,"visible":true,"pressed":false,"clicked":true}]})",
         full},
        {"samples only", R"({"samples":[{"time":1,"x":0.2,"y":0.3,"zoom":1.5}]})", cameraTrack({{1, 0.2, 0.3, 1.5}})},
        {"empty samples", R"({"samples":[]})", cameraTrack({})},
        {"nulls are absent", R"({"samples":[],"smoothInterpolation":null,"pointerSamples":null,"sourceCursorHidden":null})",
         cameraTrack({})},
        {"other keys ignored", R"({"samples":[{"time":1,"x":0.2,"y":0.3,"zoom":1.5,"focus":2}],"version":3})",
         cameraTrack({{1, 0.2, 0.3, 1.5}})},
        {"no samples", R"({"pointerSamples":[]})", std::nullopt},
        {"samples null", R"({"samples":null})", std::nullopt},
        {"samples an object", R"({"samples":{}})", std::nullopt},
        {"a sample without zoom", R"({"samples":[{"time":1,"x":0.2,"y":0.3}]})", std::nullopt},
        {"a sample with text", R"({"samples":[{"time":"1","x":0.2,"y":0.3,"zoom":1}]})", std::nullopt},
        {"a sample not an object", R"({"samples":[[1,0.2,0.3,1]]})", std::nullopt},
        {"smooth as text", R"({"samples":[],"smoothInterpolation":"yes"})", std::nullopt},
        {"hidden as number", R"({"samples":[],"sourceCursorHidden":1})", std::nullopt},
        {"pointers an object", R"({"samples":[],"pointerSamples":{}})", std::nullopt},
        {"a pointer sample short of a key",
         R"({"samples":[],"pointerSamples":[{"time":0,"x":0.6,"y":0.4,"visible":true,"pressed":false}]})",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals covers both outcomes: a refused text must equal nullopt and an
        // accepted one the whole expected track.
        EXPECT_EQ(decodedTrack(c.text), c.expected);
    }
}

TEST(RecordingMotionTrack, WritesAbsentFieldsNotAtAllAndNumbersShortest)
{
    // A third needs 16 decimals to read back as the same double, while whole numbers are written
    // without a decimal point.
    const RecordingMotionTrack bare = cameraTrack({{0, 0.5, 0.5, 1}, {0.1, 1.0 / 3.0, 0.25, 1.65}});
    const QByteArray text = QJsonDocument(bare.toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(text, QByteArray(R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1},)"
                               R"({"time":0.1,"x":0.3333333333333333,"y":0.25,"zoom":1.65}]})"));
    EXPECT_EQ(RecordingMotionTrack::fromJson(QJsonDocument::fromJson(text).object()), bare);

    RecordingMotionTrack full = bare;
    full.pointerSamples = std::vector<RecorderCursorSample>{{0.1, 0.125, 0.5, true, true, false}};
    full.sourceCursorHidden = true;
    // False is a stored value, so the key must be written; only an unset field is left out.
    full.smoothInterpolation = false;
    const QJsonObject written = full.toJson();
    EXPECT_EQ(written.value(QStringLiteral("sourceCursorHidden")), QJsonValue(true));
    EXPECT_EQ(written.value(QStringLiteral("smoothInterpolation")), QJsonValue(false));
    EXPECT_EQ(written.value(QStringLiteral("pointerSamples")).toArray().size(), 1);
    EXPECT_EQ(RecordingMotionTrack::fromJson(written), full);
}

TEST(RecordingMotionTrack, CameraAtAnInstant)
{
    // Halfway between these two, x is 0.5 + 0.5 * 0.2 = 0.6 and the zoom is 1 + 0.5 * 0.5 = 1.25.
    const std::vector<RecordingMotionSample> two{{0, 0.5, 0.5, 1}, {1, 0.7, 0.5, 1.5}};
    struct Case {
        const char* name;
        RecordingMotionTrack track;
        double t;
        RecordingMotionSample expected;
    };
    // Between samples the result carries the asked time, but outside the range it is the end
    // sample with its own time: asking for 1 when the first sample is at 2 gives time 2. In the
    // tiny gap f is 0.2, so x is 0.5 + 0.2 * 0.2 = 0.54; dividing by the real gap of 0.00004 would
    // give f = 0.5 and x = 0.6. With two samples at time 1, the smooth case expects the first of
    // them, with x 0.6.
    const std::vector<Case> cases{
        {"no samples: the whole frame at t", cameraTrack({}), 3.5, {3.5, 0.5, 0.5, 1}},
        {"linear halfway", cameraTrack(two), 0.5, {0.5, 0.6, 0.5, 1.25}},
        // With only two samples both slopes are the secant: the same line.
        {"smooth with two samples is the line", cameraTrack(two, true), 0.5, {0.5, 0.6, 0.5, 1.25}},
        {"smooth a quarter in", cameraTrack(two, true), 0.25, {0.25, 0.55, 0.5, 1.125}},
        {"before the first: the first with its own time", cameraTrack({{2, 0.3, 0.4, 1.2}, {3, 0.5, 0.5, 1}}), 1,
         {2, 0.3, 0.4, 1.2}},
        {"after the last: the last", cameraTrack(two), 7, {1, 0.7, 0.5, 1.5}},
        {"at a sample", cameraTrack({{0, 0.5, 0.5, 1}, {1, 0.6, 0.5, 1.2}, {2, 0.4, 0.5, 1}}), 1, {1, 0.6, 0.5, 1.2}},
        {"not a number: the first", cameraTrack(two), std::numeric_limits<double>::quiet_NaN(), {0, 0.5, 0.5, 1}},
        // A gap under 0.0001 s divides by 0.0001: f = 0.00002 / 0.0001.
        {"a tiny gap", cameraTrack({{0, 0.5, 0.5, 1}, {0.00004, 0.7, 0.5, 2}, {1, 0.7, 0.5, 2}}), 0.00002,
         {0.00002, 0.54, 0.5, 1.2}},
        // Equal times: the later sample of the pair.
        {"smooth across equal times", cameraTrack({{0, 0.5, 0.5, 1}, {1, 0.6, 0.5, 1.2}, {1, 0.8, 0.5, 1.4}, {2, 0.8, 0.5, 1.4}}, true),
         1, {1, 0.6, 0.5, 1.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingMotionSample value = c.track.value(c.t);
        // For NaN a stored sample comes back untouched, so it can be compared exactly.
        if (std::isnan(c.t)) {
            EXPECT_EQ(value, c.expected);
        } else {
            expectSample(value, c.expected);
        }
    }
}

TEST(RecordingMotionTrack, SmoothCurvesNeverOvershootASample)
{
    // The zoom rises, stays flat from 1 s to 2 s and falls again. A cubic with unlimited slopes
    // would swing above 1.65 on the flat stretch, which is what the bounds below catch.
    const RecordingMotionTrack track =
        cameraTrack({{0, 0.5, 0.5, 1}, {1, 0.65, 0.4, 1.65}, {2, 0.7, 0.4, 1.65}, {3, 0.5, 0.5, 1}}, true);
    // Straight lines would also stay within the bounds, so the test must see at least one clear
    // departure from the line, which is at 1.325 at 0.5 s.
    bool curved = false;
    // Dividing a whole counter avoids the error that adding 0.001 repeatedly would build up, and
    // it lands exactly on the samples at 0, 1, 2 and 3 s.
    for (int i = 0; i <= 3000; ++i) {
        const double t = i / 1000.0;
        const RecordingMotionSample s = track.value(t);
        // Within the samples' range, but for the last bit of rounding.
        ASSERT_GE(s.zoom, 1.0 - 1e-12) << t;
        ASSERT_LE(s.zoom, 1.65 + 1e-12) << t;
        ASSERT_LE(s.x, 0.7 + 1e-12) << t;
        ASSERT_GE(s.y, 0.4 - 1e-12) << t;
        // Not the straight line: a cubic eases out of the flat stretch.
        if (t > 0.1 && t < 0.9 && std::fabs(s.zoom - (1 + 0.65 * t)) > 0.01)
            curved = true;
    }
    EXPECT_TRUE(curved);
    // The slope at a flat stretch is 0: just after 1 s the zoom barely moves.
    EXPECT_NEAR(track.value(1.01).zoom, 1.65, 1e-3);
}

TEST(RecordingMotionTrack, SidecarIsNamedAfterTheWholeVideoName)
{
    // The suffix is appended and the extension kept, so two videos that differ only in extension
    // do not share a sidecar.
    EXPECT_EQ(RecordingMotionTrack::sidecarPath(QStringLiteral("/takes/Demo.mp4")),
              QStringLiteral("/takes/Demo.mp4.pierlane-motion.json"));
    EXPECT_EQ(RecordingMotionTrack::sidecarPath(QStringLiteral("/takes/Demo.1.mp4")),
              QStringLiteral("/takes/Demo.1.mp4.pierlane-motion.json"));
}

TEST(RecordingMotionTrack, LoadRefusesSidecarsOutOfBounds)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool loads;
    };
    // The limits are inclusive: x and y from 0 to 1, zoom from 1 to 2, time from 0 up, and two
    // samples may share a time. Cases just outside differ by 0.0001. A track needs at least one
    // camera or pointer sample, and the samples key must be there even when only pointers are
    // stored. The deep nesting sits under a key that decoding ignores, yet the file is still
    // refused.
    const std::vector<Case> cases{
        {"a recorded take", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1},{"time":0.4,"x":0.6,"y":0.4,"zoom":1.1}],)"
                            R"("pointerSamples":[{"time":0.4,"x":0.6,"y":0.4,"visible":true,"pressed":false,"clicked":true}],)"
                            R"("sourceCursorHidden":true})", true},
        {"two samples at one time", R"({"samples":[{"time":1,"x":0.5,"y":0.5,"zoom":1},{"time":1,"x":0.6,"y":0.5,"zoom":1}]})", true},
        {"times going back", R"({"samples":[{"time":1,"x":0.5,"y":0.5,"zoom":1},{"time":0.9999,"x":0.6,"y":0.5,"zoom":1}]})", false},
        {"zoom 2.0", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":2.0}]})", true},
        {"zoom 2.0001", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":2.0001}]})", false},
        {"zoom 0.9999", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":0.9999}]})", false},
        {"x 1.0", R"({"samples":[{"time":0,"x":1.0,"y":0.5,"zoom":1}]})", true},
        {"x -0.0001", R"({"samples":[{"time":0,"x":-0.0001,"y":0.5,"zoom":1}]})", false},
        {"y 1.0001", R"({"samples":[{"time":0,"x":0.5,"y":1.0001,"zoom":1}]})", false},
        {"a negative time", R"({"samples":[{"time":-0.5,"x":0.5,"y":0.5,"zoom":1}]})", false},
        {"no samples key", R"({"pointerSamples":[{"time":0,"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false}]})", false},
        {"empty samples and no pointers", R"({"samples":[]})", false},
        {"empty samples and empty pointers", R"({"samples":[],"pointerSamples":[]})", false},
        {"pointers only", R"({"samples":[],"pointerSamples":[{"time":0,"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false}]})", true},
        {"a pointer off the frame", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1}],)"
                                    R"("pointerSamples":[{"time":0,"x":1.2,"y":0.5,"visible":true,"pressed":false,"clicked":false}]})", false},
        {"pointers going back", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1}],"pointerSamples":[)"
                                R"({"time":1,"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false},)"
                                R"({"time":0.5,"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false}]})", false},
        {"not JSON", "{\"samples\":[", false},
        {"a list at the top", "[]", false},
        {"empty file", "", false},
        {"nested too deep", R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1,"more":[[[]]]}]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's sidecar from being read by the next.
        MotionSidecarFolder folder;
        ASSERT_TRUE(folder.valid());
        folder.writeSidecar(c.text);
        const std::optional<RecordingMotionTrack> loaded = RecordingMotionTrack::load(folder.videoUrl());
        EXPECT_EQ(loaded.has_value(), c.loads);
        if (loaded && c.loads) {
            // Loading must not alter what it accepts, so the result has to equal a plain decoding
            // of the same text.
            EXPECT_EQ(*loaded, RecordingMotionTrack::fromJson(QJsonDocument::fromJson(c.text).object()));
        }
    }
}

TEST(RecordingMotionTrack, LoadKeepsTheStoredFlagsUnchecked)
{
    MotionSidecarFolder folder;
    ASSERT_TRUE(folder.valid());
    folder.writeSidecar(R"({"samples":[{"time":0,"x":0.25,"y":0.75,"zoom":1.5}],"smoothInterpolation":true,"sourceCursorHidden":false})");
    RecordingMotionTrack expected = cameraTrack({{0, 0.25, 0.75, 1.5}}, true);
    expected.sourceCursorHidden = false;
    // Comparing the whole track shows that a stored false comes back as false and not as absent.
    EXPECT_EQ(RecordingMotionTrack::load(folder.videoUrl()), expected);
}

TEST(RecordingMotionTrack, LoadStopsAtTheSampleAndByteBounds)
{
    MotionSidecarFolder folder;
    ASSERT_TRUE(folder.valid());
    // The last of these samples is at 215,999 * 0.05 = 10,799.95 s.
    folder.writeSidecar(sampleListText(216000, 0.05));
    const std::optional<RecordingMotionTrack> most = RecordingMotionTrack::load(folder.videoUrl());
    // Stops here if nothing was loaded, since the next line reads through the optional.
    ASSERT_TRUE(most);
    EXPECT_EQ(most->samples.size(), 216000u);

    // At roughly 53 bytes a sample this text is about 11.4 MB, still below the byte cap, so it is
    // the count that refuses it.
    folder.writeSidecar(sampleListText(216001, 0.05));
    EXPECT_FALSE(RecordingMotionTrack::load(folder.videoUrl()));

    // A valid sidecar padded with spaces to the byte cap loads; one byte
    // more is refused.
    QByteArray padded = R"({"samples":[{"time":0,"x":0.5,"y":0.5,"zoom":1}]})";
    // JSON allows white space after the top value, so the padding changes the size of the file and
    // not its meaning.
    padded += QByteArray(12000000 - padded.size(), ' ');
    folder.writeSidecar(padded);
    EXPECT_TRUE(RecordingMotionTrack::load(folder.videoUrl()));
    folder.writeSidecar(padded + ' ');
    EXPECT_FALSE(RecordingMotionTrack::load(folder.videoUrl()));
}

// There is no timeout here: a load that opened one of these and waited would hang the test instead
// of failing it.
TEST(RecordingMotionTrack, LoadNeverWaitsOnWhatIsNotARegularFile)
{
    struct Case {
        const char* name;
        // Puts something at the sidecar's path, or nothing. An ASSERT inside it leaves only the
        // lambda, not the test.
        std::function<void(const QString& sidecar)> make;
    };
    const std::vector<Case> cases{
        {"no sidecar", [](const QString&) {}},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {"a FIFO", [](const QString& s) { ASSERT_EQ(::mkfifo(QFile::encodeName(s).constData(), 0600), 0); }},
        // Reading a device through a link would never end.
        {"a link to an endless device",
         [](const QString& s) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(s).constData()), 0); }},
        {"a folder", [](const QString& s) { ASSERT_TRUE(QDir().mkdir(s)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionSidecarFolder folder;
        ASSERT_TRUE(folder.valid());
        c.make(folder.sidecar());
        EXPECT_FALSE(RecordingMotionTrack::load(folder.videoUrl()));
    }
    // A URL that is not a local file has no sidecar path to look at, so the answer is empty as
    // well.
    EXPECT_FALSE(RecordingMotionTrack::load(QUrl(QStringLiteral("https://example.com/Demo.mp4"))));
}
