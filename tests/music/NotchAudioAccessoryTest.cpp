/*
 * Checks which notices ask for a picture of the device and which picture they get. The symbol and
 * the missing level decide whether there is one at all; the title then only chooses between
 * earbuds and headphones.
 */
#include "music/NotchAudioFeedback.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;

namespace {

TEST(NotchAudioAccessory, OnlyDeviceNoticesAskForADrawing)
{
    using A = NotchAudioAccessory;
    struct Case {
        const char* title;
        const char* symbol;
        // Having a level is what counts, not its size: 0.0 still marks a volume notice.
        std::optional<double> level;
        std::optional<A> accessory;
    };
    // A title with "AirPods" in any case gives earbuds unless it also says "Max". Any other title
    // with the headphones symbol falls back to headphones.
    const Case cases[] = {
        {"AirPods Pro", "headphones", std::nullopt, A::earbuds},
        {"Lena's airpods", "headphones", std::nullopt, A::earbuds},
        {"AirPods Max", "headphones", std::nullopt, A::headphones},
        {"AIRPODS MAX", "headphones", std::nullopt, A::headphones},
        {"WH-1000XM4", "headphones", std::nullopt, A::headphones},
        {"Headset", "headphones", std::nullopt, A::headphones},
        // A level means a volume notice, whatever its symbol.
        {"AirPods Pro", "headphones", 0.4, std::nullopt},
        {"AirPods Pro", "headphones", 0.0, std::nullopt},
        // Only the exact symbol counts.
        {"AirPods Pro", "headphones.circle", std::nullopt, std::nullopt},
        {"Studio Display Speakers", "speaker.wave.2", std::nullopt, std::nullopt},
        {"Volume", "speaker.wave.3.fill", std::nullopt, std::nullopt},
        {"Muted", "speaker.slash.fill", 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.symbol);
        const NotchAudioFeedback notice{QString::fromUtf8(c.title), QString::fromUtf8(c.symbol), c.level};
        EXPECT_EQ(notice.accessory(), c.accessory);
    }
}

} // namespace
