/*
 * Keeps whether the player is shown and tells listeners when that changes. show() passes its gates
 * in turn, records the anchor and ends in setShown(), which alone writes the flag and emits;
 * dismiss(), shutdown() and returnToNotch() go down the same path.
 */
#include "music/DetachedMusicPanelController.h"

#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

namespace pierlane {

DetachedMusicPanelController::DetachedMusicPanelController(NowPlayingService* service, LyricsService* lyrics,
                                                           bool preview, std::function<bool()> canPresent,
                                                           std::function<bool()> returnToNotch, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_lyrics(lyrics)
    , m_preview(preview)
    , m_canPresent(std::move(canPresent))
    , m_returnToNotch(std::move(returnToNotch))
{
}

bool DetachedMusicPanelController::show(const std::optional<QRectF>& anchor, const std::optional<QRectF>& screen,
                                        std::optional<bool> reduceMotion)
{
    Q_UNUSED(reduceMotion);
    // An empty canPresent counts as consent.
    if (m_shutDown || (m_canPresent && !m_canPresent()))
        return false;
    if (PermissionFocusSession::requests() > 0 || PermissionSettingsHandoff::shared().isActive())
        return false;
    if (!screen)
        return false;
    // Stored before the signal, so a slot that reads anchor() gets the new one. A repeated show()
    // replaces it without a signal.
    m_anchor = anchor;
    setShown(true);
    return true;
}

void DetachedMusicPanelController::dismiss()
{
    setShown(false);
}

void DetachedMusicPanelController::shutdown()
{
    if (m_shutDown)
        return;
    // Hidden while isShutDown() is still false; the flag then makes every later show() refuse.
    dismiss();
    m_shutDown = true;
}

bool DetachedMusicPanelController::returnToNotch()
{
    // Hidden first, so the callback runs with isShown() already false.
    dismiss();
    return m_returnToNotch && m_returnToNotch();
}

void DetachedMusicPanelController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged(shown);
}

} // namespace pierlane
