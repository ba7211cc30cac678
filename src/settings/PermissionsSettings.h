#pragma once

// The content of the Permissions settings page: in one scrolling column,
// every place where the user sees and connects a privacy permission — the
// "Access on this computer" overview, screen recording, the optional widgets'
// permissions, the weather location, browser automation and the identity of
// this copy — under a "Show guide" button that opens the step-by-step guide in
// a sheet over the settings window. Every card gets the store's preview flag
// (the weather card has no preview form).

#include "onboarding/DockPermissionGuide.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

class QPushButton;

namespace pierlane {

class SettingsPageRegistry;

class BrowserMusicSettings;
class DockPermissionGuide;
class DockStore;
class PermissionGuide;
class PermissionIdentitySection;
class PermissionOverview;
class ScreenCaptureConnection;
class SettingsPressButton;
class WeatherConnection;

class PermissionsSettings : public QScrollArea {
    Q_OBJECT
public:
    // Contributes the Permissions page to the settings window.
    static void registerPage(SettingsPageRegistry& pages);

    static constexpr int guideSheetWidth = 520;

    // `services`: the calendar the overview reads, the weather whose location
    // is connected here, and both for the guide sheet.
    explicit PermissionsSettings(DockStore& store, DockPermissionServices services = {}, QWidget* parent = nullptr);
    ~PermissionsSettings() override;

    DockStore* store() const;

    SettingsPressButton* showGuideButton() const { return m_showGuide; }
    PermissionOverview* overview() const { return m_overview; }
    ScreenCaptureConnection* screenRecording() const { return m_screenRecording; }
    PermissionGuide* optionalPermissions() const { return m_optional; }
    WeatherConnection* weather() const { return m_weather; }
    BrowserMusicSettings* browserMusic() const { return m_browserMusic; }
    PermissionIdentitySection* identity() const { return m_identity; }

    // The guide sheet: shown by "Show guide", closed by "Done" or any
    // dismissal. Absent while closed.
    bool guideShown() const { return m_sheet != nullptr; }
    QDialog* guideSheet() const { return m_sheet; }
    DockPermissionGuide* guide() const { return m_guide; }
    QPushButton* doneButton() const { return m_done; }
    void showGuide();
    void closeGuide();

signals:
    void guideShownChanged(bool shown);

private:
    QPointer<DockStore> m_store;
    DockPermissionServices m_services;
    SettingsPressButton* m_showGuide = nullptr;
    PermissionOverview* m_overview = nullptr;
    ScreenCaptureConnection* m_screenRecording = nullptr;
    PermissionGuide* m_optional = nullptr;
    WeatherConnection* m_weather = nullptr;
    BrowserMusicSettings* m_browserMusic = nullptr;
    PermissionIdentitySection* m_identity = nullptr;

    QPointer<QDialog> m_sheet;
    DockPermissionGuide* m_guide = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace pierlane
