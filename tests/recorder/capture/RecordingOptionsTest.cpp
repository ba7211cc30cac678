/*
 * Checks that recording options are read from a defaults store, written back on assignment and
 * announced when they change. Each test builds an in-memory store and lays the options object over
 * it; the store outlives the object, and a second object over the same store stands for the next
 * launch. The on/off flags go through tables of member pointers, so the same checks run for every
 * flag listed. Device ids are tested apart, because they can be absent and because unsuitable
 * stored values are rewritten. The last test shows that a snapshot is detached from later changes.
 */
#include "recorder/capture/RecordingOptions.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(RecordingOptionsTest, AFreshInstallationHidesTheNotchAndRecordsNothingElse)
{
    MemoryUserDefaults defaults;
    const RecordingOptions options(defaults);
    // The values are hideNotch, followMouse, autoZoom, the audio and video settings, and
    // recordsPointer. Only the first is on by default.
    EXPECT_EQ(options.snapshot(), (RecordingOptionsSnapshot{true, false, false, RecordingAVSettings{}, false}));
    EXPECT_EQ(options.microphoneDeviceID(), std::nullopt);
    EXPECT_EQ(options.cameraDeviceID(), std::nullopt);
}

TEST(RecordingOptionsTest, EachFlagReadsItsKeyAndFallsBackToItsDefault)
{
    using Getter = bool (RecordingOptions::*)() const;
    // Ties a stored key to its getter and to the value expected when the store holds nothing
    // usable. A new flag needs a row here and in the table of the assignment test.
    struct Flag {
        const char* key;
        Getter get;
        bool fallback;
    };
    const Flag flags[] = {
        {"recording.hideNotch", &RecordingOptions::hideNotch, true},
        {"recording.followMouse", &RecordingOptions::followMouse, false},
        {"recording.autoZoom", &RecordingOptions::autoZoom, false},
        {"recording.systemAudio", &RecordingOptions::systemAudio, false},
        {"recording.microphone", &RecordingOptions::microphone, false},
        {"recording.camera", &RecordingOptions::camera, false},
    };
    struct Stored {
        const char* name;
        QVariant value;
        std::optional<bool> reads; // none: the flag's default
    };
    // The texts "true" and "false" count as Booleans. Other values are treated as if nothing were
    // stored, so "sometimes" reads as true for hideNotch and as false for the other flags.
    const Stored stored[] = {
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"the text of true", QVariant(QStringLiteral("true")), true},
        {"the text of false", QVariant(QStringLiteral("false")), false},
        {"a text that is no Boolean", QVariant(QStringLiteral("sometimes")), std::nullopt},
        {"a list", QVariant(QStringList{QStringLiteral("true")}), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    // Six flags times seven stored values make 42 runs, each with its own store so that nothing
    // carries over.
    for (const Flag& flag : flags) {
        for (const Stored& value : stored) {
            SCOPED_TRACE(testing::Message() << flag.key << " holding " << value.name);
            MemoryUserDefaults defaults;
            if (value.value.isValid())
                defaults.setValue(QString::fromUtf8(flag.key), value.value);
            // Made only after the value is stored, as at a launch with settings already saved.
            const RecordingOptions options(defaults);
            EXPECT_EQ((options.*flag.get)(), value.reads.value_or(flag.fallback));
            // The other flags keep their defaults.
            for (const Flag& other : flags) {
                // Both loops walk the same array by reference, so comparing addresses is enough to
                // skip the flag under test.
                if (&other != &flag) {
                    EXPECT_EQ((options.*other.get)(), other.fallback) << other.key;
                }
            }
        }
    }
}

TEST(RecordingOptionsTest, EveryAssignmentIsStoredAtOnceAndAChangeIsAnnounced)
{
    using Setter = void (RecordingOptions::*)(bool);
    using Getter = bool (RecordingOptions::*)() const;
    using Signal = void (RecordingOptions::*)(bool);
    // Adds the setter and the change signal to the key and getter. A row that mixes members of two
    // flags fails, because the key, the getter and the signal are checked against the same
    // assignment.
    struct Flag {
        const char* key;
        Setter set;
        Getter get;
        Signal changed;
        bool fallback;
    };
    const Flag flags[] = {
        {"recording.hideNotch", &RecordingOptions::setHideNotch, &RecordingOptions::hideNotch,
         &RecordingOptions::hideNotchChanged, true},
        {"recording.followMouse", &RecordingOptions::setFollowMouse, &RecordingOptions::followMouse,
         &RecordingOptions::followMouseChanged, false},
        {"recording.autoZoom", &RecordingOptions::setAutoZoom, &RecordingOptions::autoZoom,
         &RecordingOptions::autoZoomChanged, false},
        {"recording.systemAudio", &RecordingOptions::setSystemAudio, &RecordingOptions::systemAudio,
         &RecordingOptions::systemAudioChanged, false},
        {"recording.microphone", &RecordingOptions::setMicrophone, &RecordingOptions::microphone,
         &RecordingOptions::microphoneChanged, false},
        {"recording.camera", &RecordingOptions::setCamera, &RecordingOptions::camera,
         &RecordingOptions::cameraChanged, false},
    };
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.key);
        MemoryUserDefaults defaults;
        RecordingOptions options(defaults);
        // Attached before the first assignment, so a signal sent for an unchanged value would be
        // counted.
        QSignalSpy changed(&options, flag.changed);
        const QString key = QString::fromUtf8(flag.key);
        // The same value as the default: stored, not announced.
        (options.*flag.set)(flag.fallback);
        EXPECT_EQ(defaults.boolValue(key), flag.fallback);
        EXPECT_EQ(changed.size(), 0);
        (options.*flag.set)(!flag.fallback);
        EXPECT_EQ(defaults.boolValue(key), !flag.fallback);
        EXPECT_EQ((options.*flag.get)(), !flag.fallback);
        // An ASSERT, because the next line reads the first recorded signal and needs it to exist.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toBool(), !flag.fallback);
        // Read back by the next launch.
        EXPECT_EQ((RecordingOptions(defaults).*flag.get)(), !flag.fallback);
    }
}

// Making the options object is enough to tidy the store: a usable value is kept as text and an
// unusable one is removed.
TEST(RecordingOptionsTest, DeviceIDsAreReadAsTextAndWrittenBackAsRead)
{
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<QString> reads;
        QVariant afterwards; // invalid: the key is gone
    };
    // The number 42 reads as "42" and is stored as that text from then on. An empty text is still
    // an id, not the absence of one, so its key stays. A list or a Boolean gives no id and loses
    // its key.
    const Case cases[] = {
        {"a device id", QVariant(QStringLiteral("desk-mic")), QStringLiteral("desk-mic"),
         QVariant(QStringLiteral("desk-mic"))},
        {"a number", QVariant(42), QStringLiteral("42"), QVariant(QStringLiteral("42"))},
        {"an empty text", QVariant(QString()), QString(), QVariant(QString())},
        {"a list", QVariant(QStringList{QStringLiteral("desk-mic")}), std::nullopt, QVariant()},
        {"a Boolean", QVariant(true), std::nullopt, QVariant()},
        {"nothing", QVariant(), std::nullopt, QVariant()},
    };
    for (const char* key : {"recording.microphoneDeviceID", "recording.cameraDeviceID"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << key << " holding " << c.name);
            MemoryUserDefaults defaults;
            const QString name = QString::fromUtf8(key);
            if (c.stored.isValid())
                defaults.setValue(name, c.stored);
            const RecordingOptions options(defaults);
            // Both keys must follow the same rules, so one table serves them and only the getter
            // differs.
            const bool microphone = name == QLatin1String("recording.microphoneDeviceID");
            EXPECT_EQ(microphone ? options.microphoneDeviceID() : options.cameraDeviceID(), c.reads);
            // An invalid QVariant in the table means that the key must not be in the store,
            // whether it was removed or was never there.
            EXPECT_EQ(defaults.contains(name), c.afterwards.isValid());
            if (c.afterwards.isValid()) {
                EXPECT_EQ(defaults.stringValue(name), c.afterwards.toString());
            }
        }
    }
}

TEST(RecordingOptionsTest, AssigningNoDeviceRemovesItsKey)
{
    MemoryUserDefaults defaults;
    RecordingOptions options(defaults);
    QSignalSpy cameraChanged(&options, &RecordingOptions::cameraDeviceIDChanged);
    QSignalSpy microphoneChanged(&options, &RecordingOptions::microphoneDeviceIDChanged);
    options.setCameraDeviceID(QStringLiteral("/dev/video2"));
    options.setMicrophoneDeviceID(QStringLiteral("desk-mic"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.cameraDeviceID")), QStringLiteral("/dev/video2"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.microphoneDeviceID")), QStringLiteral("desk-mic"));
    // Clearing the camera must take away its own key only; the microphone's id is checked again
    // below.
    options.setCameraDeviceID(std::nullopt);
    EXPECT_FALSE(defaults.contains(QStringLiteral("recording.cameraDeviceID")));
    EXPECT_EQ(options.cameraDeviceID(), std::nullopt);
    EXPECT_TRUE(defaults.contains(QStringLiteral("recording.microphoneDeviceID")));
    // One signal for setting the id and one for clearing it.
    EXPECT_EQ(cameraChanged.size(), 2);
    EXPECT_EQ(microphoneChanged.size(), 1);
    // Clearing what is already clear changes nothing, so the count stays at 2.
    options.setCameraDeviceID(std::nullopt);
    EXPECT_EQ(cameraChanged.size(), 2);
}

TEST(RecordingOptionsTest, ASnapshotKeepsTheValuesOfItsMoment)
{
    MemoryUserDefaults defaults;
    RecordingOptions options(defaults);
    options.setHideNotch(false);
    options.setAutoZoom(true);
    options.setMicrophone(true);
    options.setMicrophoneDeviceID(QStringLiteral("desk-mic"));
    options.setCamera(true);
    // Taken before the second round of assignments, so the two states can be told apart below.
    const RecordingOptionsSnapshot before = options.snapshot();
    // The inner values are systemAudio, microphone, camera, the microphone's id and the camera's
    // id. No camera id was assigned, so it is absent although the camera is on.
    EXPECT_EQ(before, (RecordingOptionsSnapshot{false, false, true,
                                                RecordingAVSettings{false, true, true, QStringLiteral("desk-mic"),
                                                                    std::nullopt},
                                                false}));
    options.setHideNotch(true);
    options.setMicrophone(false);
    options.setCameraDeviceID(QStringLiteral("/dev/video0"));
    // Had the snapshot referred to the live options, these three would now show the new values:
    // true, false and /dev/video0.
    EXPECT_FALSE(before.hideNotch);
    EXPECT_TRUE(before.av.microphone);
    EXPECT_EQ(before.av.cameraDeviceID, std::nullopt);
    const RecordingOptionsSnapshot after = options.snapshot();
    EXPECT_TRUE(after.hideNotch);
    EXPECT_FALSE(after.av.microphone);
    EXPECT_EQ(after.av.cameraDeviceID, QStringLiteral("/dev/video0"));
    // Still false although autoZoom is on, so that option alone does not set it in the snapshot.
    EXPECT_FALSE(after.recordsPointer);
}

} // namespace
