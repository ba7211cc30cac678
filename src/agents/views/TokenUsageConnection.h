#pragma once

// The token usage pane: the two agent applications with their status, the
// selected one's details, and the controls that switch between automatic
// discovery and a chosen file or folder, read again at once and open the
// notch on its usage tab. The same pane sits in settings, in the widget's
// details and in the popups of the widget and the notch. It reads nothing
// itself and never switches the service on or off: it shows the service's
// published state and calls its operations.

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class AgentActivityList;
class AgentActivityService;
class TokenUsageAppDetails;
class TokenUsageService;

class TokenUsageConnection : public QWidget {
    Q_OBJECT

public:
    TokenUsageConnection(TokenUsageService* service, bool preview, AgentActivityService* activity = nullptr,
                         std::function<void()> openInNotch = {}, QWidget* parent = nullptr);

    TokenUsageService* service() const { return m_service; }
    AgentActivityService* activity() const { return m_activity; }
    bool isPreview() const { return m_preview; }
    QLabel* modeLabel() const { return m_mode; }
    // Shown while the service reads.
    QProgressBar* progress() const { return m_progress; }
    // One button per agent application, Codex first.
    const std::vector<QPushButton*>& appButtons() const { return m_appButtons; }
    TokenUsageAppDetails* details() const { return m_details; }
    // The agent sessions of the selected app; absent without an activity
    // service.
    AgentActivityList* sessionList() const { return m_sessionList; }
    QPushButton* sourceButton() const { return m_sourceButton; }
    QMenu* sourceMenu() const { return m_sourceMenu; }
    QPushButton* refreshButton() const { return m_refresh; }
    // Absent without an open-in-notch action.
    QPushButton* openInNotchButton() const { return m_openInNotch; }

private:
    void update();
    void rebuildMenu();

    TokenUsageService* m_service = nullptr;
    bool m_preview = false;
    AgentActivityService* m_activity = nullptr;
    std::function<void()> m_openInNotchAction;
    QLabel* m_mode = nullptr;
    QProgressBar* m_progress = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::vector<QPushButton*> m_appButtons;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_detailStack = nullptr;
    TokenUsageAppDetails* m_details = nullptr;
    AgentActivityList* m_sessionList = nullptr;
    QPushButton* m_sourceButton = nullptr;
    QMenu* m_sourceMenu = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_openInNotch = nullptr;
};

} // namespace pierlane
