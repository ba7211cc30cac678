/*
 * Maps a session's status to its words and, by way of a tone, to a colour, and picks the time and
 * the session a view speaks for. The functions keep no state: a status goes through tone() and
 * then colour(), and setInk() puts the result on a widget.
 */
#include "agents/views/AgentActivityStatusStyle.h"

#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QWidget>

namespace pierlane::AgentActivityStatusStyle {

QString text(AgentActivityStatus status)
{
    switch (status) {
    case AgentActivityStatus::running:
        return QStringLiteral("Running");
    case AgentActivityStatus::finished:
        return QStringLiteral("Turn finished");
    case AgentActivityStatus::waiting:
        return QStringLiteral("Waiting for me");
    case AgentActivityStatus::error:
        return QStringLiteral("Error");
    case AgentActivityStatus::interrupted:
        return QStringLiteral("Interrupted");
    case AgentActivityStatus::unknown:
        return QStringLiteral("Unknown");
    case AgentActivityStatus::stale:
        return QStringLiteral("Stale");
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new status lacks a case.
    return QStringLiteral("Unknown");
}

Tone tone(AgentActivityStatus status)
{
    switch (status) {
    case AgentActivityStatus::running:
        return Tone::mint;
    case AgentActivityStatus::finished:
        return Tone::primary;
    case AgentActivityStatus::waiting:
        return Tone::orange;
    case AgentActivityStatus::error:
        return Tone::red;
    // These three share the quiet tone, so only their words tell them apart.
    case AgentActivityStatus::interrupted:
    case AgentActivityStatus::unknown:
    case AgentActivityStatus::stale:
        return Tone::secondary;
    }
    return Tone::secondary;
}

QColor mint()
{
    // The system's mint on a dark surface.
    return QColor(0x66, 0xD4, 0xCF);
}

QColor colour(Tone tone, const QPalette& palette)
{
    switch (tone) {
    case Tone::mint:
        return mint();
    case Tone::primary:
        return palette.color(QPalette::WindowText);
    case Tone::orange:
        return WidgetStyle::orange();
    case Tone::red:
        return WidgetStyle::red();
    case Tone::secondary:
        return TokenUsageViewStyle::secondary(palette);
    }
    return TokenUsageViewStyle::secondary(palette);
}

QColor colour(AgentActivityStatus status, const QPalette& palette)
{
    return colour(tone(status), palette);
}

// Changes a copy of the widget's palette and sets it back, leaving the other roles alone. Roles
// set this way no longer follow the parent's palette, so callers must set the ink again when that
// changes.
void setInk(QWidget* widget, const QColor& colour)
{
    // Inside a button a label draws in the button's text role, so both roles
    // carry the colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QString providerName(TokenUsageProvider provider)
{
    return provider == TokenUsageProvider::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

// With a check time, every call for the same snapshot gives the same time, so waits and staleness
// judged by it agree between views.
QDateTime referenceTime(const AgentActivitySnapshot& snapshot)
{
    return snapshot.checkedAt ? *snapshot.checkedAt : QDateTime::currentDateTimeUtc();
}

// Order decides: of sub-agent, main, main the second is returned; of two sub-agents, the first.
// The pointer goes into `sessions` and is good only while that vector lives unchanged.
const AgentActivitySession* primary(const std::vector<AgentActivitySession>& sessions)
{
    for (const AgentActivitySession& session : sessions) {
        if (!session.agentID)
            return &session;
    }
    return sessions.empty() ? nullptr : &sessions.front();
}

} // namespace pierlane::AgentActivityStatusStyle
