/*
 * Covers the sound and camera side of a recording: the stored settings, the sentences for missing
 * access, the request for access and the choice of microphone. Most tests walk a table under a
 * trace that names the row. In-memory providers stand in for the system's permissions and devices,
 * which lets the tests set an answer in advance and count the requests made. A missing device id,
 * an empty one and one that is no longer connected are separate cases throughout.
 */
#include "recorder/capture/RecordingAVDevices.h"
#include "recorder/capture/RecordingAVPermission.h"
#include "recorder/capture/RecordingAVSettings.h"

#include "foundation/Json.h"
#include "platform/memory/MemoryCaptureDevices.h"
#include "platform/memory/MemoryPermissionProvider.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace pierlane;
using Status = PermissionProvider::Status;

namespace {

// Text that is malformed or isn't an object gives an empty object, which the settings accept as
// everything off. The non-object case is therefore passed as a QJsonValue in the test below.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(RecordingAVSettingsTest, DecodingTakesMissingKeysAsOffAndRefusesWrongTypes)
{
    struct Case {
        const char* json;
        std::optional<RecordingAVSettings> expected; // none: the decode fails
    };
    // Null counts as missing, but a value of the wrong type is refused: 1 doesn't stand for true,
    // nor 7 for an id. An empty id is kept as a present, empty string and not turned into a
    // missing one. QString() compares equal to an empty string, so it can serve as the expected
    // value.
    const Case cases[] = {
        {"{}", RecordingAVSettings{}},
        {R"({"systemAudio":true})", RecordingAVSettings{true, false, false, std::nullopt, std::nullopt}},
        {R"({"systemAudio":false,"microphone":true,"camera":true,"microphoneDeviceID":"desk-mic","cameraDeviceID":"/dev/video2"})",
         RecordingAVSettings{false, true, true, QStringLiteral("desk-mic"), QStringLiteral("/dev/video2")}},
        {R"({"microphoneDeviceID":null,"camera":null})", RecordingAVSettings{}},
        {R"({"microphoneDeviceID":""})", RecordingAVSettings{false, false, false, QString(), std::nullopt}},
        {R"({"systemAudio":"yes"})", std::nullopt},
        {R"({"camera":1})", std::nullopt},
        {R"({"cameraDeviceID":7})", std::nullopt},
        {R"({"microphoneDeviceID":["a"]})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.expected) {
            EXPECT_EQ(RecordingAVSettings::fromJson(parse(c.json)), *c.expected);
        } else {
            EXPECT_THROW(RecordingAVSettings::fromJson(parse(c.json)), JsonDecodeError);
        }
    }
    // An empty object means everything off, but a value that isn't an object at all is an error.
    EXPECT_THROW(RecordingAVSettings::fromJson(QJsonValue(true)), JsonDecodeError);
}

TEST(RecordingAVSettingsTest, EncodingWritesTheFlagsAndOnlyThePresentDeviceIDs)
{
    struct Case {
        RecordingAVSettings settings;
        const char* json;
    };
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared byte
    // for byte. Expected keys must be listed alphabetically, whatever order the encoder inserts
    // them in. The flags are written even when false; an absent id leaves no key, not a null.
    const Case cases[] = {
        {{}, R"({"camera":false,"microphone":false,"systemAudio":false})"},
        {{true, true, false, QStringLiteral("desk-mic"), std::nullopt},
         R"({"camera":false,"microphone":true,"microphoneDeviceID":"desk-mic","systemAudio":true})"},
        {{false, false, true, std::nullopt, QStringLiteral("/dev/video0")},
         R"({"camera":true,"cameraDeviceID":"/dev/video0","microphone":false,"systemAudio":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(QJsonDocument(c.settings.toJson()).toJson(QJsonDocument::Compact), QByteArray(c.json));
        // Reading the output back shows that a key left out returns as an absent id.
        EXPECT_EQ(RecordingAVSettings::fromJson(c.settings.toJson()), c.settings);
    }
}

TEST(RecordingAVPermissionTest, EachStatusHasItsSentence)
{
    struct Case {
        RecordingMediaType type;
        Status status;
        const char* message; // none: access is granted
        bool needsSettings;
    };
    // Four outcomes: authorized gives no failure, undecided announces the coming prompt, denied
    // and restricted share the "off" sentence and are the only ones that point to the settings,
    // and the statuses that make no sense for a device read as unavailable.
    const Case cases[] = {
        {RecordingMediaType::audio, Status::authorized, nullptr, false},
        {RecordingMediaType::video, Status::authorized, nullptr, false},
        {RecordingMediaType::audio, Status::notDetermined,
         "Microphone access has not been granted yet. The system will ask when you press Record.", false},
        {RecordingMediaType::video, Status::notDetermined,
         "Camera access has not been granted yet. The system will ask when you press Record.", false},
        {RecordingMediaType::audio, Status::denied,
         "Microphone access is off. Check that a device is connected and chosen as the input, then try again.",
         true},
        {RecordingMediaType::video, Status::denied,
         "Camera access is off. Check that a device is connected and chosen as the input, then try again.",
         true},
        {RecordingMediaType::video, Status::restricted,
         "Camera access is off. Check that a device is connected and chosen as the input, then try again.",
         true},
        {RecordingMediaType::audio, Status::writeOnly, "Microphone access is unavailable on this computer.", false},
        {RecordingMediaType::video, Status::provisional, "Camera access is unavailable on this computer.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "granted");
        // Works from the type and status alone, with no provider, so describing a status can't
        // trigger a prompt.
        const std::optional<RecordingFailure> failure = RecordingAVPermission::failure(c.type, c.status);
        if (!c.message) {
            EXPECT_EQ(failure, std::nullopt);
        } else {
            EXPECT_EQ(failure, (RecordingFailure{QString::fromUtf8(c.message), c.needsSettings}));
        }
    }
}

TEST(RecordingAVPermissionTest, EnsuringAsksOnlyWhenUndecidedAndARefusalReadsAsOff)
{
    struct Case {
        const char* name;
        RecordingMediaType type;
        // The status is what the provider reports before the call, and the answer is what a
        // request would lead to. The last field is the number of requests expected.
        Status status;
        Status answer;
        const char* message;
        bool needsSettings;
        int requests;
    };
    const char* const micOff =
        "Microphone access is off. Check that a device is connected and chosen as the input, then try again.";
    const char* const cameraOff =
        "Camera access is off. Check that a device is connected and chosen as the input, then try again.";
    // Where no request may be made, the prepared answer contradicts the status, so acting on it
    // would change the result. For example, "denied before" has authorized waiting but must still
    // report the microphone as off with 0 requests. After a request, a status that is still
    // undecided reads as off too, unlike in the plain status table, where it promises a prompt.
    const Case cases[] = {
        {"granted earlier", RecordingMediaType::audio, Status::authorized, Status::denied, nullptr, false, 0},
        {"granted at the prompt", RecordingMediaType::audio, Status::notDetermined, Status::authorized, nullptr, false,
         1},
        {"refused at the prompt", RecordingMediaType::audio, Status::notDetermined, Status::denied, micOff, true, 1},
        {"still undecided after asking", RecordingMediaType::audio, Status::notDetermined, Status::notDetermined,
         micOff, true, 1},
        {"denied before", RecordingMediaType::audio, Status::denied, Status::authorized, micOff, true, 0},
        {"camera granted at the prompt", RecordingMediaType::video, Status::notDetermined, Status::authorized, nullptr,
         false, 1},
        {"camera refused at the prompt", RecordingMediaType::video, Status::notDetermined, Status::restricted,
         cameraOff, true, 1},
        {"camera restricted before", RecordingMediaType::video, Status::restricted, Status::authorized, cameraOff,
         true, 0},
        {"camera unavailable", RecordingMediaType::video, Status::provisional, Status::authorized,
         "Camera access is unavailable on this computer.", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPermissionProvider permissions;
        if (c.type == RecordingMediaType::audio) {
            permissions.setMicrophone(c.status);
            permissions.setMicrophoneAnswer(c.answer);
            // The other device is set to denied, so checking the wrong one would turn a granted
            // row into a failure.
            permissions.setCamera(Status::denied);
        } else {
            permissions.setCamera(c.status);
            permissions.setCameraAnswer(c.answer);
            permissions.setMicrophone(Status::denied);
        }
        const std::optional<RecordingFailure> failure = RecordingAVPermission::ensure(c.type, permissions);
        if (!c.message) {
            EXPECT_EQ(failure, std::nullopt);
        } else {
            EXPECT_EQ(failure, (RecordingFailure{QString::fromUtf8(c.message), c.needsSettings}));
        }
        const bool audio = c.type == RecordingMediaType::audio;
        EXPECT_EQ(audio ? permissions.microphoneRequests() : permissions.cameraRequests(), c.requests);
        // Asking for one device must never prompt for the other.
        EXPECT_EQ(audio ? permissions.cameraRequests() : permissions.microphoneRequests(), 0);
    }
}

TEST(RecordingAVDevicesTest, AGoneMicrophoneIsReplacedByTheDefaultAndSaysSo)
{
    const RecordingAVDevices::Device builtIn{QStringLiteral("alsa_input.pci"), QStringLiteral("Built-in Audio")};
    const RecordingAVDevices::Device headset{QStringLiteral("bluez_input.headset"), QStringLiteral("Headset")};
    // Has an id but no name, to show that the notice then quotes the id.
    const RecordingAVDevices::Device unnamed{QStringLiteral("source.raw"), QString()};
    struct Case {
        const char* name;
        QList<RecordingAVDevices::Device> listed;
        std::optional<QString> chosen;
        RecordingAVDevices::Choice expected;
    };
    // With no usable choice the first listed device is taken as the default, so the order of the
    // list matters. A notice appears only when a chosen id is missing and another device replaces
    // it: with the headset gone, the built-in one is returned along with its name in the sentence.
    // A missing or empty choice falls back silently. With an empty list there is neither a device
    // nor a notice, even though an id was chosen.
    const Case cases[] = {
        {"the chosen one is there", {builtIn, headset}, headset.id, {headset, std::nullopt}},
        {"no choice: the default", {builtIn, headset}, std::nullopt, {builtIn, std::nullopt}},
        {"an empty choice: the default", {builtIn, headset}, QString(), {builtIn, std::nullopt}},
        {"the chosen one is gone", {builtIn}, headset.id,
         {builtIn, QStringLiteral("The chosen microphone is not connected. Recording the default microphone “Built-in "
                                  "Audio” instead.")}},
        {"gone, and the default has no name", {unnamed}, headset.id,
         {unnamed, QStringLiteral("The chosen microphone is not connected. Recording the default microphone "
                                  "“source.raw” instead.")}},
        {"no microphone at all", {}, headset.id, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingAVDevices::chooseMicrophone(c.listed, c.chosen), c.expected);
    }
}

TEST(RecordingAVDevicesTest, ListsComeFreshFromTheSystem)
{
    MemoryCaptureDevices devices;
    const QList<CaptureDevice> first{{QStringLiteral("mic-a"), QStringLiteral("A")}};
    // The list is filled, read, emptied and read again through the same provider. If the first
    // result were cached, the second read would still return "mic-a".
    devices.setMicrophones(first);
    EXPECT_EQ(RecordingAVDevices::microphones(devices), first);
    devices.setMicrophones({});
    EXPECT_TRUE(RecordingAVDevices::microphones(devices).isEmpty());
    const QList<CaptureDevice> cameras{{QStringLiteral("/dev/video0"), QStringLiteral("Cam")}};
    devices.setCameras(cameras);
    EXPECT_EQ(RecordingAVDevices::cameras(devices), cameras);
}

} // namespace
