#pragma once

// The one-line notice laid over the dock while window access is missing and
// the user has not chosen to run without it: "Window access is missing",
// what that limits, a button to run with those limitations and one that
// opens the in-dock permission guide (and the settings for window access,
// were there a program for them). It fills
// the whole strip on an opaque surface, so the content beneath is hidden.

#include "dock/model/OnboardingPermission.h"
#include "onboarding/DockPermissionGuide.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace pierlane {

class DockStore;
class PermissionMonitor;
class PermissionSettingsHandoff;
class SettingsPressButton;

class DockPermissionNotice : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Window access is missing");
    static inline const QString detail = QStringLiteral("Window actions and fullscreen detection are limited.");
    static inline const QString continueTitle = QStringLiteral("Run with limitations");
    // Window access has no settings program to open here: the button opens
    // the guide, which says what PierLane needs.
    static inline const QString settingsTitle = QStringLiteral("Open guide");
    static constexpr int horizontalPadding = 16;
    static constexpr int spacing = 12;
    static constexpr int symbolSize = 21;

    // The buttons follow `services`' appearance; the notice polls its
    // permission picture while shown and opens the desktop's settings
    // through its trip there.
    DockPermissionNotice(DockStore& store, const DockPermissionServices& services, QWidget* parent = nullptr);
    ~DockPermissionNotice() override;

    DockStore* store() const;

    SettingsPressButton* continueButton() const { return m_continue; }
    SettingsPressButton* settingsButton() const { return m_settings; }

    // "Run with limitations": the user accepts running without window access.
    void runWithLimitations();
    // "Settings & guide": the notice gives way to the welcome, open at its
    // permission step, and the settings pane is asked for.
    void openSettingsAndGuide();

    // Whether the notice keeps the permission monitor polling (it does while
    // it is shown).
    bool isPolling() const { return m_polling; }

signals:
    // The settings pane for `permission` could not open; `text` says so.
    void handoffFailed(pierlane::OnboardingPermission permission, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPolling(bool polling);

    QPointer<DockStore> m_store;
    // The store's monitor goes with the store.
    QPointer<PermissionMonitor> m_permissions;
    PermissionSettingsHandoff& m_handoff;
    bool m_polling = false;
    SettingsPressButton* m_continue = nullptr;
    SettingsPressButton* m_settings = nullptr;
};

} // namespace pierlane
