#pragma once

// The details of one agent application in the usage pane: the full total,
// input and output with the cache share, the cache and reasoning figures,
// the recorded cost, the last day's hourly trend, the status with its
// explanation, when usage was last seen and checked, and how far the figures
// reach. Its texts can be selected and copied. Built from its inputs at the
// moment it is made, the trend and times with the current clock.

#include "agents/TokenUsageAppSummary.h"
#include "agents/NotchCompanionUsage.h"

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace pierlane {

class TokenUsageSparkline;

class TokenUsageAppDetails : public QWidget {
    Q_OBJECT

public:
    TokenUsageAppDetails(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                         QWidget* parent = nullptr);
    // At a given time, for the trend and the relative texts.
    TokenUsageAppDetails(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state,
                         const QDateTime& now, QWidget* parent = nullptr);

    // Every text shown, top to bottom and left to right.
    QStringList texts() const;
    // Absent without trend points in the last 24 hours.
    TokenUsageSparkline* sparkline() const { return m_sparkline; }
    QLabel* costLabel() const { return m_cost; }

private:
    void build(const TokenUsageAppSummary& app, const NotchCompanionUsage::State& state, const QDateTime& now);

    TokenUsageSparkline* m_sparkline = nullptr;
    QLabel* m_cost = nullptr;
};

} // namespace pierlane
