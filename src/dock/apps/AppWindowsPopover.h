#pragma once

// The popover that lists the windows of one running application: a row per
// window to bring it to the front (which also closes the popover), minimise
// or restore it, or close it. It lists when it comes on screen, on its
// refresh button and whenever PierLane becomes the active application again
// (for example after the user granted access in the desktop's settings), and
// stops listing when it leaves the screen. It owns its window service.

#include "dock/apps/AppWindowService.h"
#include "dock/model/RunningDockApp.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;

class AppWindowsPopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 340;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    static constexpr int fontSize = 11;
    static constexpr int nameFontSize = 12;
    static constexpr int noteFontSize = 10;
    static constexpr int iconSize = 20;
    static constexpr int rowPitch = 39;
    static constexpr int rowSpacing = 3;
    static constexpr int listMaximumHeight = 280;
    static constexpr int buttonWidth = 24;
    static constexpr int buttonHeight = 26;

    // `handoff` opens the desktop's settings from the permission block;
    // `close` dismisses the popover (the rail supplies it). `access` is the
    // window system the service uses (the rail hands in its store's); none:
    // an empty in-memory one. A request for window access is announced on
    // `notifications`.
    AppWindowsPopover(RunningDockApp app, PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                      std::function<void()> close, std::shared_ptr<AppWindowAccess> access = nullptr,
                      QWidget* parent = nullptr);
    ~AppWindowsPopover() override;

    const RunningDockApp& app() const { return m_app; }
    AppWindowService* service() const { return m_service; }

    // The height of the window list for `count` rows: up to seven rows show
    // without scrolling.
    static int listHeight(qsizetype count);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyState();
    void rebuildRows();
    QWidget* row(const AppWindowItem& item);
    void fitHeight();

    RunningDockApp m_app;
    std::function<void()> m_close;
    AppWindowService* m_service = nullptr;

    QVBoxLayout* m_layout = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_loadingRow = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_permissionBlock = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace pierlane
