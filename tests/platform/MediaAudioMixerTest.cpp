#include "platform/MediaAudioMixer.h"

#include "platform/MediaComposition.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

MediaTime mixerTime(qint64 value, qint32 scale = 1)
{
    return MediaTime::fromRational(value, scale);
}

// Goes to the reader as the file's sound and to toneAt for the expected values, so both sides come
// from the same description.
const MemoryMediaAssetReader::Audio toneSound{48000, 2, 440, 0.5};

// A sound track of the tone file: its first second at 0-1 s, an empty half
// second, then its seconds 1-3 played at double speed over 1.5-2.5 s; its
// volume rises from 0 to 1 over the first half second.
struct MixerEdit {
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    std::shared_ptr<MediaComposition> composition = std::make_shared<MediaComposition>();
    MediaAudioMix mix;

    MixerEdit()
    {
        MemoryMediaAssetReader::File file;
        file.duration = mixerTime(4);
        file.audio = toneSound;
        reader.addFile("/m/tone.m4a", file);
        const auto asset = reader.loadAsset("/m/tone.m4a");
        MediaCompositionTrack* track = composition->addMutableTrack(MediaType::audio, 5);
        track->insertTimeRange({mixerTime(0), mixerTime(1)}, asset, 1, mixerTime(0));
        // The track ends at 1 s when this lands at 1.5 s, which is what makes the empty half
        // second.
        track->insertTimeRange({mixerTime(1), mixerTime(3)}, asset, 1, mixerTime(3, 2));
        // Has to follow the insert: it squeezes the two seconds at 1.5-3.5 s into one, so the
        // track then ends at 2.5 s.
        track->scaleTimeRange({mixerTime(3, 2), mixerTime(7, 2)}, mixerTime(1));
        // The number must match the track added above, or the ramp would not belong to it.
        MediaAudioMixInputParameters parameters(5);
        parameters.setVolumeRamp(0, 1, {mixerTime(0), mixerTime(1, 2)});
        mix.inputParameters = {parameters};
    }
};

float toneAt(double at)
{
    return MemoryMediaAssetReader::toneSample(toneSound, at);
}

TEST(MediaAudioMixer, MixesEachSegmentAtItsPlaceSpeedAndVolume)
{
    MixerEdit edit;
    MediaAudioMixer mixer(edit.composition, edit.mix, edit.reader, edit.stretch);
    const std::vector<float> sound = mixer.mix(0, 48000 * 3);
    ASSERT_EQ(sound.size(), std::size_t(48000 * 3 * 2));

    struct Case {
        const char* name;
        double at;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"the ramp's start is silent", 0.0, 0.0f, 1e-6f},
        {"halfway up the ramp", 0.25, toneAt(0.25) * 0.5f, 1e-3f},
        {"past the ramp, as recorded", 0.75, toneAt(0.75), 1e-4f},
        {"the empty stretch is silent", 1.25, 0.0f, 1e-6f},
        {"double speed: a quarter second in is the file's half second on", 1.75, toneAt(1.5), 2e-3f},
        {"near the fast segment's end", 2.4, toneAt(2.8), 2e-3f},
        {"past the end is silent", 2.75, 0.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For example 1.75 s is frame 84000, whose two samples are at 168000 and 168001.
        const std::size_t frame = std::size_t(std::llround(c.at * 48000));
        EXPECT_NEAR(sound[frame * 2], c.expected, c.tolerance);
        EXPECT_NEAR(sound[frame * 2 + 1], c.expected, c.tolerance);
    }
    // A single entry: the segment at its recorded speed asks for no stretching.
    EXPECT_EQ(edit.stretch.tempos(), std::vector<double>{2.0});
}

TEST(MediaAudioMixer, PullsInPiecesOrAfterAJumpGiveTheSameSound)
{
    MixerEdit edit;
    MediaAudioMixer whole(edit.composition, edit.mix, edit.reader, edit.stretch);
    const std::vector<float> expected = whole.mix(0, 48000 * 3);

    MediaAudioMixer pieces(edit.composition, edit.mix, edit.reader, edit.stretch);
    // Out of order first (a seek back), then in order in odd sizes.
    const std::vector<float> late = pieces.mix(96000, 1000);
    for (std::size_t i = 0; i < late.size(); ++i)
        ASSERT_NEAR(late[i], expected[96000 * 2 + i], 2e-3f) << i;
    qint64 frame = 0;
    while (frame < 48000 * 3) {
        // The last piece is shorter: 116 pieces of 1237 make 143492 frames, which leaves 508.
        const int count = int(std::min<qint64>(1237, 48000 * 3 - frame));
        const std::vector<float> piece = pieces.mix(frame, count);
        for (std::size_t i = 0; i < piece.size(); ++i)
            ASSERT_NEAR(piece[i], expected[std::size_t(frame) * 2 + i], 2e-3f) << frame << " " << i;
        frame += count;
    }
}

} // namespace
