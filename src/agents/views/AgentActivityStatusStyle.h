#pragma once

// The words and colours of an agent session's status, the same in the list,
// the notch's chips and the chip beside the music controls.

#include "agents/AgentActivityModel.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace pierlane::AgentActivityStatusStyle {

// Every agent view judges freshness with this interval.
inline constexpr double staleAfter = AgentActivitySession::standardStaleAfter;

// Which colour a status is drawn in; `primary` and `secondary` follow the
// text colour of the context.
enum class Tone { mint, primary, orange, red, secondary };

// "Running", "Turn finished", "Waiting for me", "Error", "Interrupted",
// "Unknown", "Stale".
QString text(AgentActivityStatus status);
Tone tone(AgentActivityStatus status);
// The tone in `palette`'s context.
QColor colour(Tone tone, const QPalette& palette);
QColor colour(AgentActivityStatus status, const QPalette& palette);
QColor mint();
// Gives `widget` the text colour `colour`.
void setInk(QWidget* widget, const QColor& colour);

// "Codex" or "Claude Code".
QString providerName(TokenUsageProvider provider);

// The evaluation time of a view: the snapshot's check time, or now when the
// snapshot has none.
QDateTime referenceTime(const AgentActivitySnapshot& snapshot);

// The session a status chip speaks for: the first of `sessions` without an
// agent identifier (a main session, not a sub-agent), else the first; none
// when empty.
const AgentActivitySession* primary(const std::vector<AgentActivitySession>& sessions);

} // namespace pierlane::AgentActivityStatusStyle
