#pragma once

// The compact agent-status chip beside the dock's music controls. Activating
// it runs its open action (the dock opens the notch's usage tab with it).
// The agent-activity service publishes no session list yet, so the chip is a
// plain capsule.

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace pierlane {

class AgentActivityService;

class AgentActivityMusicStatus : public QAbstractButton {
    Q_OBJECT

public:
    AgentActivityMusicStatus(AgentActivityService* service, std::function<void()> open, QWidget* parent = nullptr);

    AgentActivityService* service() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AgentActivityService> m_service;
    std::function<void()> m_open;
};

} // namespace pierlane
