#pragma once

// The "Music" settings page: the connection to the media helper with a
// reconnect button, the album colours across the dock and their intensity,
// music mode with the agent activity beside it and the notes on lyrics, and
// a pointer to the Permissions page for browser playback.
//
// The page keeps nothing of its own. Album colours and their intensity are
// the user defaults "albumAmbientEnabled" (default true) and
// "albumAmbientStrength" (default 0.22), written at once and followed when
// something else (the widgets' context menu) changes them; music mode and
// the agent activity go through the store, which stores the latter under
// "musicModeTokenUsage".

#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QScrollArea>

class QLabel;
class QPushButton;
class QSlider;

namespace pierlane {

class SettingsPageRegistry;

class AgentUsageVisibilityView;
class DockStore;
class NowPlayingService;
class SettingsSection;
class SettingsToggle;
class TokenUsageConnection;
class UserDefaults;

class MusicSettings : public QScrollArea {
    Q_OBJECT
public:
    // Contributes the Music page to the settings window.
    static void registerPage(SettingsPageRegistry& pages);

    static inline const QString ambientKey = QStringLiteral("albumAmbientEnabled");
    static inline const QString strengthKey = QStringLiteral("albumAmbientStrength");
    static constexpr double defaultStrength = 0.22;
    static constexpr double maximumStrength = 0.45;
    // The slider's steps: hundredths of intensity.
    static constexpr int strengthStepsPerUnit = 100;

    // `service` is the store's now-playing service; without `defaults` the
    // store's user defaults are used. The agents' pane shows `services`'
    // token usage and agent activity.
    MusicSettings(DockStore& store, NowPlayingService* service, UserDefaults* defaults = nullptr,
                  QWidget* parent = nullptr, const WidgetServices& services = {});

    // The stored values as the page reads them.
    bool ambient() const;
    double strength() const;
    // "22%": the whole part of the intensity in percent. A stored value that
    // is not a number reads 0%; one beyond any percentage is held to the
    // largest whole number.
    static QString percentText(double strength);

    DockStore* store() const;
    NowPlayingService* service() const;

    SettingsSection* playbackSection() const { return m_playback; }
    SettingsSection* ambientSection() const { return m_ambientSection; }
    SettingsSection* musicModeSection() const { return m_musicModeSection; }
    SettingsSection* browserSection() const { return m_browser; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* reconnectButton() const { return m_reconnect; }
    SettingsToggle* ambientSwitch() const { return m_ambient; }
    QWidget* strengthRow() const { return m_strengthRow; }
    QSlider* strengthSlider() const { return m_strength; }
    QLabel* percentLabel() const { return m_percent; }
    SettingsToggle* musicModeSwitch() const { return m_musicMode; }
    SettingsToggle* tokenUsageSwitch() const { return m_tokenUsage; }
    TokenUsageConnection* tokenUsagePane() const { return m_tokenUsagePane; }
    AgentUsageVisibilityView* usageVisibility() const { return m_usageVisibility; }
    QPushButton* openPermissionsButton() const { return m_openPermissions; }

private:
    void reconnect();
    void openUsageInNotch();
    void openPermissions();
    void writeStrength(int steps);
    void refreshStatus();
    void refreshAmbient();
    void refreshMusicMode();

    QPointer<DockStore> m_store;
    QPointer<NowPlayingService> m_service;
    UserDefaults* m_defaults = nullptr;

    SettingsSection* m_playback = nullptr;
    SettingsSection* m_ambientSection = nullptr;
    SettingsSection* m_musicModeSection = nullptr;
    SettingsSection* m_browser = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_reconnect = nullptr;
    SettingsToggle* m_ambient = nullptr;
    QWidget* m_strengthRow = nullptr;
    QSlider* m_strength = nullptr;
    QLabel* m_percent = nullptr;
    SettingsToggle* m_musicMode = nullptr;
    SettingsToggle* m_tokenUsage = nullptr;
    TokenUsageConnection* m_tokenUsagePane = nullptr;
    AgentUsageVisibilityView* m_usageVisibility = nullptr;
    QPushButton* m_openPermissions = nullptr;
};

} // namespace pierlane
