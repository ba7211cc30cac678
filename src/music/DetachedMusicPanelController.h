#pragma once

// The floating music player the notch hands its music tab over to, and that
// hands it back. The player's own window and controls are not built yet:
// this keeps the hand-off's state (whether the player is shown, where it grew
// out of) and its rules (when it may show, what its return control does), so
// that the notch and the music tab can follow it. Nothing is drawn. Main
// thread only.

#include <QObject>
#include <QRectF>

#include <functional>
#include <optional>

namespace pierlane {

class LyricsService;
class NowPlayingService;

class DetachedMusicPanelController : public QObject {
    Q_OBJECT

public:
    // `canPresent` gates every showing; `returnToNotch` is what the player's
    // return control does.
    DetachedMusicPanelController(NowPlayingService* service, LyricsService* lyrics, bool preview,
                                 std::function<bool()> canPresent, std::function<bool()> returnToNotch,
                                 QObject* parent = nullptr);

    // Shows the player grown out of `anchor` on `screen`. Answers false
    // without showing once shut down, when `canPresent` refuses, while a
    // permission request or a trip to the desktop's settings is under way,
    // or without a screen.
    bool show(const std::optional<QRectF>& anchor, const std::optional<QRectF>& screen,
              std::optional<bool> reduceMotion = std::nullopt);
    void dismiss();
    // Once only: dismissed for good.
    void shutdown();
    // The player's return control: hides it and gives the music back to
    // the notch. Answers what the notch answered.
    bool returnToNotch();

    bool isShown() const { return m_shown; }
    bool isShutDown() const { return m_shutDown; }
    std::optional<QRectF> anchor() const { return m_anchor; }
    NowPlayingService* service() const { return m_service; }
    LyricsService* lyrics() const { return m_lyrics; }
    bool isPreview() const { return m_preview; }

signals:
    void shownChanged(bool shown);

private:
    void setShown(bool shown);

    NowPlayingService* m_service = nullptr;
    LyricsService* m_lyrics = nullptr;
    bool m_preview = false;
    std::function<bool()> m_canPresent;
    std::function<bool()> m_returnToNotch;
    bool m_shown = false;
    bool m_shutDown = false;
    std::optional<QRectF> m_anchor;
};

} // namespace pierlane
