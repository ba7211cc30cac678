// The notch's self-drawn controls (the music tab's player buttons, the
// collection strip's buttons, a clip card's mark, the floating player's
// header buttons) give the press feedback every notch control has, with the
// system's Increase Contrast: disabled at 0.65 instead of 0.5, no dimming
// while pressed instead of 0.88, and a 1-point border of white at 0.5.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/notch/NotchClipboardCard.h"
#include "clipboard/notch/NotchCollectionStrip.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "music/DetachedMusicPresentation.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "notch/DetachedMusicView.h"
#include "notch/NotchMusicButton.h"
#include "notch/NotchMusicContent.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"

#include <QAbstractButton>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace pierlane;

namespace {

// One control as drawn now.
struct Probe {
    std::string name;
    QAbstractButton* button = nullptr;
    std::function<double()> opacity;
    // Absent for a control that draws no contrast border of its own.
    std::optional<std::function<std::optional<double>()>> border;
    // Whether a press shows through setDown (controls that read their
    // state when drawn).
    bool readsDown = true;
};

class NotchControlsContrast : public ::testing::Test {
protected:
    MemorySystemAppearance appearance;
    AppNotifications notifications;
    NowPlayingService service;
    LyricsService lyrics;
    DetachedMusicPresentation presentation;
    ClipboardManagerThumbnailDecoder decoder;
};

} // namespace

TEST_F(NotchControlsContrast, EverySelfDrawnControlFollowsTheSystemsIncreaseContrast)
{
    const struct {
        bool increaseContrast;
        double disabled;
        double pressed;
        std::optional<double> border;
    } cases[] = {
        {false, 0.5, 0.88, std::nullopt},
        {true, 0.65, 1.0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.increaseContrast ? "with Increase Contrast" : "without Increase Contrast");
        AppearanceSettings settings;
        // Nothing eases, so what is drawn is the target at once.
        settings.reduceMotion = true;
        settings.increaseContrast = c.increaseContrast;
        appearance.set(settings);

        // A live player: its music tab's controls take input.
        presentation.setLive(true);
        DetachedMusicView player(appearance, &service, &lyrics, notifications, &presentation, [] {}, [] {}, [] {},
                                 false);
        NotchCollectionStrip::Fields fields;
        fields.activity = NotchActivity::clipboard;
        fields.count = 3;
        fields.navigate = [](NotchActivity) {};
        fields.selectionCount = 1;
        fields.selectAll = [] {};
        fields.removeSelection = [] {};
        fields.viewSelection = [] {};
        fields.openLibrary = [] {};
        NotchCollectionStrip strip(fields);
        strip.setAppearance(&appearance);
        NotchClipboardCard::Actions actions;
        actions.copy = [] {};
        actions.details = [] {};
        actions.remove = [] {};
        actions.toggleSelection = [] {};
        NotchClipboardCardLook look;
        look.reduceMotion = true;
        look.increasedContrast = appearance.increaseContrast();
        NotchClipboardCard card(testsupport::textClip(QStringLiteral("notes")), false, actions, false, false, decoder,
                                look);

        std::vector<Probe> probes;
        for (DetachedMusicHeaderButton* button :
             {player.closeButton(), player.lyricsButton(), player.returnButton()})
            probes.push_back({"player header " + button->symbol().toStdString(), button,
                              [button] { return button->currentOpacity(); },
                              [button] { return button->currentBorderOpacity(); }});
        // The music tab's lyrics button (its source and players buttons sit
        // in a row that is disabled while no player is known).
        NotchMusicButton* lyricsButton = player.musicContent()->lyricsButton();
        ASSERT_NE(lyricsButton, nullptr);
        ASSERT_EQ(lyricsButton->buttonStyle(), NotchMusicButton::Style::press);
        probes.push_back({"music lyrics", lyricsButton, [lyricsButton] { return lyricsButton->currentOpacity(); },
                          [lyricsButton] { return lyricsButton->currentBorderOpacity(); }, false});
        for (QAbstractButton* button : strip.buttons()) {
            auto* stripButton = static_cast<NotchStripButton*>(button);
            probes.push_back({"strip " + stripButton->symbol().toStdString(), button,
                              [stripButton] { return stripButton->currentOpacity(); },
                              [stripButton] { return stripButton->currentBorderOpacity(); }});
        }
        probes.push_back({"clip mark", card.markControl(), [&card] { return card.markOpacity(); }, std::nullopt});

        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.name);
            ASSERT_NE(probe.button, nullptr);
            probe.button->setEnabled(true);
            EXPECT_DOUBLE_EQ(probe.opacity(), 1.0);
            if (probe.border) {
                EXPECT_EQ((*probe.border)(), c.border);
            }
            if (probe.readsDown) {
                // Held down by the pointer, as a user presses it.
                if (probe.button->size().isEmpty())
                    probe.button->resize(probe.button->sizeHint());
                QTest::mousePress(probe.button, Qt::LeftButton, {}, probe.button->rect().center());
                ASSERT_TRUE(probe.button->isDown());
                EXPECT_DOUBLE_EQ(probe.opacity(), c.pressed);
                // Let go outside it, so that nothing is clicked.
                QTest::mouseRelease(probe.button, Qt::LeftButton, {}, QPoint(-5, -5));
            }
            probe.button->setEnabled(false);
            EXPECT_DOUBLE_EQ(probe.opacity(), c.disabled);
        }
    }
}
