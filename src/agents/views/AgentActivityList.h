#pragma once

// The list of local coding-agent sessions: a header counting the running and
// waiting ones, an empty state, one selectable row per session, the place of
// the selected session's reply field and a footer that says when the list
// may be incomplete. It shows only what the agent activity service
// publishes; the one thing it writes is the service's selected session, when
// the user picks a row. Until the user picks one (or while the picked one is
// not listed here) the first row counts as selected, which is never written
// back.

#include "agents/AgentActivityModel.h"
#include "agents/TokenUsageProvider.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pierlane {

class AgentActivityService;
class AgentBotAvatarCache;
class AgentBotAvatarView;
class AgentReplyComposer;

// One session: its avatar with a status dot, its name and state, and its
// turns and recorded cost (with the agent's name when the list shows both
// agents).
class AgentActivityRow : public QWidget {
    Q_OBJECT

public:
    static constexpr double avatarSize = 24;

    AgentActivityRow(const AgentActivitySession& session, const QDateTime& now, bool showProvider, bool visible,
                     AgentBotAvatarCache* avatars, QWidget* parent = nullptr);

    void setSession(const AgentActivitySession& session, const QDateTime& now, bool showProvider, bool visible);
    const AgentActivitySession& session() const { return m_session; }

    // The project (or the agent's name), then " / " and the first six
    // characters of the agent's or else the session's identifier.
    static QString name(const AgentActivitySession& session);
    // The status, its wait, or what it last was once its last event is old.
    static QString stateLabel(const AgentActivitySession& session, const QDateTime& now);
    // "~3/4 turns": "~" when the counts may miss turns.
    static QString turns(const AgentActivitySession& session);
    // "$1.50", or "$ --" when the log reports no cost.
    static QString cost(const AgentActivitySession& session);
    static bool approximate(const AgentActivitySession& session);
    static QString tooltip(const AgentActivitySession& session);
    static QString accessibleLabel(const AgentActivitySession& session, const QDateTime& now);
    // The second line's leading text: the app, " · ", the agent's name.
    static QString providerLine(const AgentActivitySession& session);

    AgentBotAvatarView* avatar() const { return m_avatar; }
    QWidget* statusDot() const { return m_dot; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* stateText() const { return m_state; }
    QLabel* providerText() const { return m_provider; }
    QLabel* turnsText() const { return m_turns; }
    QLabel* costText() const { return m_cost; }

private:
    AgentActivitySession m_session;
    AgentBotAvatarView* m_avatar = nullptr;
    QWidget* m_dot = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_provider = nullptr;
    QLabel* m_turns = nullptr;
    QLabel* m_cost = nullptr;
};

// A row as the list's button: the selected one on a faint rounded ground.
class AgentActivityRowButton : public QAbstractButton {
    Q_OBJECT

public:
    AgentActivityRowButton(AgentActivityRow* row, bool reduceMotion, QWidget* parent = nullptr);

    AgentActivityRow* row() const { return m_row; }
    bool isSelectedRow() const { return isChecked(); }
    void setSelectedRow(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override {}

private:
    AgentActivityRow* m_row;
};

class AgentActivityList : public QWidget {
    Q_OBJECT

public:
    static constexpr int fullRowLimit = 16;
    static constexpr int compactRowLimit = 6;
    // Between the empty line and its hint in the compact list.
    static constexpr int emptyMessageSpacing = 2;

    // `service` outlives the list or is destroyed first (the list then shows
    // nothing). No `provider` lists both agents.
    AgentActivityList(AgentActivityService* service, std::optional<TokenUsageProvider> provider, bool compact,
                      QWidget* parent = nullptr);

    AgentActivityService* service() const;
    std::optional<TokenUsageProvider> provider() const { return m_provider; }
    void setProvider(std::optional<TokenUsageProvider> provider);
    bool isCompact() const { return m_compact; }
    void setReduceMotion(bool reduceMotion);

    struct HeaderCounts {
        qint64 running = 0;
        qint64 waiting = 0;
        friend bool operator==(const HeaderCounts&, const HeaderCounts&) = default;
    };
    // Over every listed session, at `now`: the running ones still active and
    // the waiting ones whose reading holds, however long they wait.
    static HeaderCounts headerCounts(const std::vector<AgentActivitySession>& sessions, const QDateTime& now);
    // The session with `selectedID`, else the first; none when empty.
    static const AgentActivitySession* selected(const std::vector<AgentActivitySession>& sessions,
                                                const std::optional<QString>& selectedID);

    // What is shown now.
    QLabel* countsLabel() const { return m_counts; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* footerLabel() const { return m_footer; }
    const std::vector<AgentActivityRowButton*>& rows() const { return m_rowButtons; }
    // The session whose reply field the list holds, absent with no session.
    const std::optional<AgentActivitySession>& composerSession() const { return m_composerSession; }
    QVBoxLayout* composerSlot() const { return m_composerSlot; }
    // The part that holds the reply field, below the rows and hidden while
    // there is none. A host that shows the list in a scrolling area of
    // bounded height places this part outside it, so that the field and its
    // result stay in view however many rows the list holds; the list keeps
    // filling it wherever it sits.
    QWidget* composerArea() const { return m_composerArea; }
    // The selected session's reply field; none with no session or no
    // service.
    AgentReplyComposer* composer() const { return m_composer; }

    // Draws the service's state now; runs on each of its changes.
    void sync();

private:
    void pick(const QString& id);
    // Keeps the composer on the selected session: the same destination keeps
    // its composer, another one gets a fresh composer.
    void syncComposer();

    QPointer<AgentActivityService> m_service;
    std::optional<TokenUsageProvider> m_provider;
    bool m_compact;
    bool m_reduceMotion = false;

    QLabel* m_counts = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_hint = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::vector<AgentActivityRowButton*> m_rowButtons;
    QWidget* m_composerArea = nullptr;
    QVBoxLayout* m_composerSlot = nullptr;
    std::optional<AgentActivitySession> m_composerSession;
    AgentReplyComposer* m_composer = nullptr;
    QLabel* m_footer = nullptr;
    // The labels in the quiet colour of the list's context.
    std::vector<QLabel*> m_quiet;
};

} // namespace pierlane
