#pragma once

// The guide's demo recording for one permission: the video with a Play
// control (or a still picture when no player is prepared and the recording
// has one) above a one-line status. The player is prepared only while this
// view is on screen, the guide says it is visible, its window can really be
// seen and Reduce Motion is off; it is released as soon as any of these ends.

#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuidePlayback.h"
#include "permissions/PermissionGuideRecording.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace pierlane {

class PermissionGuideWindowVisibility;
class SystemAppearance;

class PermissionGuideMedia : public QWidget {
    Q_OBJECT
public:
    static constexpr int mediaHeight = 164;

    // Follows the settings of `appearance`; without a factory players are
    // real media players.
    PermissionGuideMedia(SystemAppearance& appearance, OnboardingPermission permission,
                         std::optional<PermissionGuideRecording> recording, bool guideVisible,
                         QWidget* parent = nullptr, PermissionGuidePlayback::PlayerFactory factory = {});
    ~PermissionGuideMedia() override;

    OnboardingPermission permission() const { return m_permission; }
    PermissionGuidePlayback* playback() const { return m_playback; }
    bool reduceMotion() const;

    // The guide is showing; a change re-evaluates the player.
    void setGuideVisible(bool visible);
    bool guideVisible() const { return m_guideVisible; }
    // A different movie re-evaluates the player.
    void setRecording(std::optional<PermissionGuideRecording> recording);

    // The status line under the media.
    QString mediaLabel() const;
    // The symbol beside it: "play.rectangle" with a player, else
    // "text.book.closed".
    QString mediaSymbol() const;

    // Recomputes the wanted conditions and updates the controller; without
    // an argument the last reported window visibility is used.
    void updatePlayback(std::optional<bool> windowIsVisible = std::nullopt);

    bool appeared() const { return m_appeared; }
    bool windowVisible() const { return m_windowVisible; }

    QLabel* statusLabel() const { return m_status; }
    QWidget* videoView() const { return m_video; }
    QPushButton* playButton() const { return m_play; }
    QLabel* posterView() const { return m_poster; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildMedia();
    void updateStatus();
    void updatePlayButton();
    void clipVideo();

    OnboardingPermission m_permission;
    std::optional<PermissionGuideRecording> m_recording;
    bool m_guideVisible = false;
    QPointer<SystemAppearance> m_appearance;
    PermissionGuidePlayback* m_playback = nullptr;
    PermissionGuideWindowVisibility* m_visibility = nullptr;
    bool m_appeared = false;
    bool m_windowVisible = false;

    QWidget* m_mediaArea = nullptr;
    QWidget* m_video = nullptr;
    QPushButton* m_play = nullptr;
    QLabel* m_poster = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
