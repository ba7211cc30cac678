#pragma once

// One line of the pane's list of agent applications: the agent's artwork and
// name over its usage status, its compact total over "tokens", and "+" or
// "-" for whether its details are open. A screen reader hears the row as one
// element. Draws only what it is given; the pane handles the click.

#include "agents/TokenUsageAppSummary.h"
#include "agents/NotchCompanionUsage.h"

#include <QWidget>

class QLabel;

namespace pierlane {

class TokenUsageProviderIcon;

class TokenUsageAppRow : public QWidget {
    Q_OBJECT

public:
    TokenUsageAppRow(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state, bool selected,
                     bool compact, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    bool isCompact() const { return m_compact; }
    TokenUsageProviderIcon* icon() const { return m_icon; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* stateLabel() const { return m_state; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* signLabel() const { return m_sign; }
    // 4 points above and below when compact, 8 otherwise; 8 at either side.
    int verticalPadding() const { return m_compact ? 4 : 8; }
    // The tint behind a selected row.
    QColor background() const;

    // "Codex, 1234 tokens, Recent usage".
    static QString accessibleLabel(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    bool m_compact;
    TokenUsageProviderIcon* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_sign = nullptr;
};

} // namespace pierlane
