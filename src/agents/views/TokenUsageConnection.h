#pragma once

// The local AI usage pane: where token usage is read from (found
// automatically or a source the user picked) and, when the owner gives one,
// a button that opens the notch on its usage tab.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pierlane {

class AgentActivityService;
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
    // Absent without an open-in-notch action.
    QPushButton* openInNotchButton() const { return m_openInNotch; }

private:
    void update();

    TokenUsageService* m_service = nullptr;
    bool m_preview = false;
    AgentActivityService* m_activity = nullptr;
    std::function<void()> m_openInNotchAction;
    QLabel* m_mode = nullptr;
    QPushButton* m_openInNotch = nullptr;
};

} // namespace pierlane
