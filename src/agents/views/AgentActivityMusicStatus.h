#pragma once

// The agent chip beside the dock's music controls: the most relevant active
// session's avatar, status and wait (or how many agents are active), or a
// quiet "Agents" note when none is. A plain button without a ground of its
// own; activating it runs its open action (the dock opens the notch's usage
// tab with it). It only shows what the agent activity service publishes.

#include "agents/AgentActivityModel.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace pierlane {

class AgentActivityService;
class AgentBotAvatarView;
class PierLaneIcon;

class AgentActivityMusicStatus : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double avatarSize = 24;
    static constexpr double glyphSize = 18;

    AgentActivityMusicStatus(AgentActivityService* service, std::function<void()> open, QWidget* parent = nullptr);

    AgentActivityService* service() const;

    // The second line under a session's status: its wait, else "N active
    // agent(s)" for the `listed` active sessions.
    static QString detail(const AgentActivitySession& primary, qsizetype listed, const QDateTime& now);

    // What is shown now: the session shown (none: the "Agents" note).
    const std::optional<AgentActivitySession>& shownSession() const { return m_shown; }
    AgentBotAvatarView* avatar() const { return m_avatar; }
    PierLaneIcon* glyph() const { return m_glyph; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }

    void sync();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new palette (the dock's surface turned light or dark) recolours the
    // texts.
    void changeEvent(QEvent* event) override;

private:
    QPointer<AgentActivityService> m_service;
    std::function<void()> m_open;
    std::optional<AgentActivitySession> m_shown;
    QHBoxLayout* m_row = nullptr;
    AgentBotAvatarView* m_avatar = nullptr;
    PierLaneIcon* m_glyph = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    bool m_syncing = false;
};

} // namespace pierlane
