// The output snapshot, the rule that turns two snapshots into a notice, and
// the drawing a device notice asks for.
#include "music/NotchAudioFeedback.h"
#include "platform/memory/MemoryAudioDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <limits>

using namespace pierlane;

namespace {

// The parameters are not in the struct's order: headphonePort comes last here so that it can
// default to false, but it is the third member of NotchAudioState. Both flags are bool, so
// swapping headphones and headphonePort in a call would still compile.
NotchAudioState outputState(quint32 device, const QString& port, const QString& name, bool headphones,
                            std::optional<double> level, bool muted, bool headphonePort = false)
{
    return NotchAudioState{device, port, headphonePort, name, headphones, level, muted};
}

// The baseline for the change rules: output 7 at half volume, not muted. Rows that edit it through
// with() differ from it just in the fields they name, so the expected notice can be traced to
// those fields.
const NotchAudioState speakers =
    outputState(7, QStringLiteral("analog-output-speaker"), QStringLiteral("Speakers"), false, 0.5, false);

struct FeedbackCase {
    const char* label;
    // The order in time matters to the result: going from 0.7 to 0.5 gives "Volume 50%", while the
    // reverse would give "Volume 70%".
    NotchAudioState old;
    NotchAudioState now;
    // Empty means that the change must stay silent.
    std::optional<NotchAudioFeedback> notice;
};

// Takes the state by value, so change edits a copy and the shared baseline stays as it is for
// later rows.
NotchAudioState with(NotchAudioState state, const std::function<void(NotchAudioState&)>& change)
{
    change(state);
    return state;
}

} // namespace

// Rows that change several fields at once fix the order of the rules. A missing output silences
// everything; next, another device, port or port kind gives a device notice without a level; after
// that, mute and volume changes give theirs. The name and the headphones flag shape a device
// notice but do not cause one.
TEST(NotchAudioState, FeedbackFollowsTheFirstMatchingRule)
{
    // Percentages round to the nearest whole number: 0.5625 is 56.25 and shows 56%, while 0.125 is
    // exactly 12.5 and shows 13%. Both levels have exact binary values, so the tie is a real one
    // and the levels can be compared for equality.
    const FeedbackCase cases[] = {
        {"no output now", speakers, NotchAudioState{}, std::nullopt},
        {"output gone while the level changed", speakers, with(NotchAudioState{}, [](auto& s) { s.level = 0.2; }),
         std::nullopt},
        {"other output", speakers, outputState(9, {}, QStringLiteral("Studio Display Speakers"), false, 0.3, false),
         NotchAudioFeedback{QStringLiteral("Studio Display Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
        {"headphones plugged into the same output",
         speakers,
         with(speakers,
              [](auto& s) {
                  // The device number stays 7, so the new port and its kind are what call for a
                  // device notice here.
                  s.port = QStringLiteral("analog-output-headphones");
                  s.headphonePort = true;
                  // This flag picks the headphones symbol: the next two rows change the port or
                  // its kind but leave the flag false, and they expect speaker.wave.2.
                  s.headphones = true;
                  // The volume changes too, from 0.5 to 0.9, yet the notice has no level, because
                  // the device rule is tried before the volume rule.
                  s.level = 0.9;
              }),
         NotchAudioFeedback{QStringLiteral("Speakers"), QStringLiteral("headphones"), std::nullopt}},
        {"another port on the same output", speakers,
         with(speakers, [](auto& s) { s.port = QStringLiteral("analog-output-lineout"); s.level = 0.2; }),
         NotchAudioFeedback{QStringLiteral("Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
        {"the port's kind alone", speakers, with(speakers, [](auto& s) { s.headphonePort = true; }),
         NotchAudioFeedback{QStringLiteral("Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
        {"muted", speakers, with(speakers, [](auto& s) { s.muted = true; }),
         NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {"level changed while muted", with(speakers, [](auto& s) { s.muted = true; }),
         with(speakers, [](auto& s) { s.muted = true; s.level = 0.1; }),
         NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {"unmuted without a volume", with(speakers, [](auto& s) { s.muted = true; s.level.reset(); }),
         with(speakers, [](auto& s) { s.level.reset(); }),
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt}},
        {"volume lost", speakers, with(speakers, [](auto& s) { s.level.reset(); }),
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt}},
        {"volume up", speakers, with(speakers, [](auto& s) { s.level = 0.5625; }),
         NotchAudioFeedback{QStringLiteral("Volume 56%"), QStringLiteral("speaker.wave.3.fill"), 0.5625}},
        {"volume down to half", with(speakers, [](auto& s) { s.level = 0.7; }), speakers,
         NotchAudioFeedback{QStringLiteral("Volume 50%"), QStringLiteral("speaker.wave.3.fill"), 0.5}},
        {"a half percent rounds away from zero", speakers, with(speakers, [](auto& s) { s.level = 0.125; }),
         NotchAudioFeedback{QStringLiteral("Volume 13%"), QStringLiteral("speaker.wave.3.fill"), 0.125}},
        {"volume zero without muting", speakers, with(speakers, [](auto& s) { s.level = 0.0; }),
         NotchAudioFeedback{QStringLiteral("Volume 0%"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {"volume appears", with(speakers, [](auto& s) { s.level.reset(); }), speakers,
         NotchAudioFeedback{QStringLiteral("Volume 50%"), QStringLiteral("speaker.wave.3.fill"), 0.5}},
        {"name alone", speakers, with(speakers, [](auto& s) { s.name = QStringLiteral("Renamed"); }), std::nullopt},
        {"headphones flag alone", speakers, with(speakers, [](auto& s) { s.headphones = true; }), std::nullopt},
        {"nothing changed", speakers, speakers, std::nullopt},
    };
    for (const FeedbackCase& test : cases)
        EXPECT_EQ(NotchAudioState::feedback(test.old, test.now), test.notice) << test.label;
}

// An accessory needs a notice without a level and with the symbol "headphones"; then the title
// decides. A title containing "airpods", whatever its letter case, gives earbuds unless it also
// contains "max", and the other titles give headphones.
TEST(NotchAudioFeedback, AccessoryOnlyForDeviceNotices)
{
    using A = NotchAudioAccessory;
    struct Case {
        const char* title;
        const char* symbol;
        // Presence counts, not size: 0.0 is still a level, so testing for a level above zero would
        // draw an accessory in the row that has 0.0.
        std::optional<double> level;
        std::optional<A> accessory;
    };
    const Case cases[] = {
        {"AirPods Pro", "headphones", std::nullopt, A::earbuds},
        {"Lena's airpods", "headphones", std::nullopt, A::earbuds},
        {"AIRPODS", "headphones", std::nullopt, A::earbuds},
        {"AirPods Max", "headphones", std::nullopt, A::headphones},
        {"my airpods MAX", "headphones", std::nullopt, A::headphones},
        {"WH-1000XM4", "headphones", std::nullopt, A::headphones},
        {"Headset", "headphones", std::nullopt, A::headphones},
        // A level means a volume notice, whatever its symbol.
        {"AirPods Pro", "headphones", 0.4, std::nullopt},
        {"AirPods Pro", "headphones", 0.0, std::nullopt},
        // Only the exact symbol counts.
        {"AirPods Pro", "headphones.circle", std::nullopt, std::nullopt},
        {"Studio Display Speakers", "speaker.wave.2", std::nullopt, std::nullopt},
        {"Volume", "speaker.wave.3.fill", std::nullopt, std::nullopt},
        {"Volume 50%", "speaker.wave.3.fill", 0.5, std::nullopt},
        {"Muted", "speaker.slash.fill", 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The title alone does not identify a row, since "AirPods Pro" appears with two different
        // symbols.
        SCOPED_TRACE(std::string(c.title) + " / " + c.symbol);
        const NotchAudioFeedback notice{QString::fromUtf8(c.title), QString::fromUtf8(c.symbol), c.level};
        EXPECT_EQ(notice.accessory(), c.accessory);
    }
}

// The level comes from the whole output if that is finite, else from the mean of the finite
// channels, else there is none; 1.5 is cut to 1.0. An empty name becomes "Audio output", a missing
// mute value counts as not muted, and either the port's kind or a word in the name marks
// headphones.
TEST(NotchAudioHardware, ReadTakesTheOutputAsTheNoticesNeedIt)
{
    // NaN is unequal even to itself, so it appears in the readings only; each expected state has a
    // finite level or none.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        AudioOutputReading reading;
        NotchAudioState state;
    };
    // What matters is that the text is longer than the limit of 36 and has no surrogate pairs, so
    // left(36) cuts at the same place as a count of characters.
    const QString fifty = QStringLiteral("An output whose name is fifty characters long ...");
    // Channels at 0.4 and 0.6 average to 0.5. With 0.2 and infinity, the infinite one is left out
    // of the count as well as the sum, so the result is 0.2 and not 0.1.
    const Case cases[] = {
        {"no output", AudioOutputReading{}, NotchAudioState{}},
        {"plain output", AudioOutputReading{3, QStringLiteral("Built-in Speakers"), {}, false, 0.25, {0.25, 0.25}, false},
         outputState(3, {}, QStringLiteral("Built-in Speakers"), false, 0.25, false)},
        {"no name", AudioOutputReading{3, {}, {}, false, 0.25, {}, true},
         outputState(3, {}, QStringLiteral("Audio output"), false, 0.25, true)},
        {"long name cut to 36 characters", AudioOutputReading{3, fifty, {}, false, std::nullopt, {}, std::nullopt},
         outputState(3, {}, fifty.left(36), false, std::nullopt, false)},
        {"headphone port", AudioOutputReading{3, QStringLiteral("Built-in"), QStringLiteral("analog-output-headphones"),
                                              true, 0.5, {}, false},
         outputState(3, QStringLiteral("analog-output-headphones"), QStringLiteral("Built-in"), true, 0.5, false, true)},
        {"another port", AudioOutputReading{3, QStringLiteral("Out"), QStringLiteral("analog-output-lineout"), false,
                                            0.5, {}, false},
         outputState(3, QStringLiteral("analog-output-lineout"), QStringLiteral("Out"), false, 0.5, false)},
        {"named headset", AudioOutputReading{3, QStringLiteral("USB HeadSet"), {}, false, 0.5, {}, false},
         outputState(3, {}, QStringLiteral("USB HeadSet"), true, 0.5, false)},
        {"named earbuds", AudioOutputReading{3, QStringLiteral("Galaxy Earbuds"), {}, false, 0.5, {}, false},
         outputState(3, {}, QStringLiteral("Galaxy Earbuds"), true, 0.5, false)},
        {"channels only", AudioOutputReading{3, QStringLiteral("Out"), {}, false, std::nullopt, {0.4, 0.6}, false},
         outputState(3, {}, QStringLiteral("Out"), false, 0.5, false)},
        {"whole output wins over channels", AudioOutputReading{3, QStringLiteral("Out"), {}, false, 0.9, {0.4, 0.6}, false},
         outputState(3, {}, QStringLiteral("Out"), false, 0.9, false)},
        {"not-a-number volume falls back to channels",
         AudioOutputReading{3, QStringLiteral("Out"), {}, false, nan, {0.2, infinity}, false},
         outputState(3, {}, QStringLiteral("Out"), false, 0.2, false)},
        {"no finite reading at all", AudioOutputReading{3, QStringLiteral("Out"), {}, false, infinity, {nan, nan}, false},
         outputState(3, {}, QStringLiteral("Out"), false, std::nullopt, false)},
        {"above full scale clamps", AudioOutputReading{3, QStringLiteral("Out"), {}, false, 1.5, {}, false},
         outputState(3, {}, QStringLiteral("Out"), false, 1.0, false)},
    };
    for (const Case& test : cases) {
        // A new object for each row keeps one row's reading from reaching the next.
        MemoryAudioDevices audio;
        audio.replaceReading(test.reading);
        EXPECT_EQ(NotchAudioHardware::read(audio), test.state) << test.label;
    }
}

TEST(NotchAudioHardware, LeadingNeverSplitsACharacter)
{
    // Each emoji is two UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xA7\xF0\x9F\x8E\xA7\xF0\x9F\x8E\xA7");
    // The limit counts characters while left() counts UTF-16 units, so two emoji are four of the
    // six units. Passing the limit straight to left() would keep just one emoji, and an odd limit
    // would cut one in half.
    EXPECT_EQ(NotchAudioHardware::leading(emoji, 2), emoji.left(4));
    EXPECT_EQ(NotchAudioHardware::leading(QStringLiteral("abc"), 36), QStringLiteral("abc"));
    // QString treats a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(NotchAudioHardware::leading(QStringLiteral("abc"), 0), QString());
}
