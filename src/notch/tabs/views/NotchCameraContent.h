#pragma once

// The notch's Mirror tab: while the camera starts or runs, the live picture
// (mirrored unless the switch says otherwise) beside a narrow column of
// status and controls; otherwise a title, the model's sentence and the
// buttons that start the camera, cancel, or open the camera settings. The
// camera runs only while the tab is on screen and live, never in a preview.

#include "notch/tabs/NotchCameraModel.h"

#include <QWidget>

#include <memory>

namespace pierlane {

class AppNotifications;
class DockStore;
class PermissionSettingsHandoff;
class SystemAppearance;
class NotchRebuild;
class RecorderServices;

// The camera's latest frame, fitted into the view and flipped when mirrored.
class NotchCameraPreview : public QWidget {
    Q_OBJECT
public:
    NotchCameraPreview(NotchCameraCapturing& capture, QWidget* parent = nullptr);
    void setMirrored(bool mirrored);
    bool mirrored() const { return m_mirrored; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotchCameraCapturing& m_capture;
    bool m_mirrored = true;
};

class NotchCameraContent : public QWidget {
    Q_OBJECT
public:
    // `model` absent: one over `recorder`'s camera, device list and login
    // session that posts on `notifications`. The tab follows `appearance`
    // and opens the desktop's settings through `permissionHandoff`; all
    // outlive it.
    NotchCameraContent(DockStore& store, SystemAppearance& appearance, AppNotifications& notifications,
                       PermissionSettingsHandoff& permissionHandoff, RecorderServices& recorder, bool preview,
                       bool live, std::unique_ptr<NotchCameraModel> model = nullptr, QWidget* parent = nullptr);
    ~NotchCameraContent() override;
    void setLive(bool live);
    // Presentation mode switched: on turns the camera off.
    void presentationModeChanged(bool on);

    NotchCameraModel& model() const { return *m_model; }
    bool mirrored() const { return m_mirrored; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* build();
    void followVisibility();

    DockStore& m_store;
    SystemAppearance& m_appearance;
    PermissionSettingsHandoff& m_permissionHandoff;
    bool m_preview;
    bool m_live;
    bool m_mounted = false;
    bool m_mirrored = true;
    std::unique_ptr<NotchCameraModel> m_model;
    NotchRebuild* m_rebuild;
};

} // namespace pierlane
