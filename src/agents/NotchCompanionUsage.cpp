/*
 * Turns one application's usage summary into display texts. state() is a chain of checks in order
 * of precedence, where the first match hides all later ones: paused, unreadable logs, no source,
 * incomplete figures, no counters, then age. coverage() builds its text separately and also
 * supplies the detail of the partial state. The time is passed in, so equal arguments give equal
 * texts.
 */
#include "agents/NotchCompanionUsage.h"

#include <QStringList>

namespace pierlane::NotchCompanionUsage {

namespace {

QString usageNoSourceDetail(const TokenUsageAppSummary& app, bool automatic)
{
    // Asked only when the application has no source.
    if (automatic)
        return providerName(app.provider) + QStringLiteral(" logs are detected automatically when available.");
    return QStringLiteral("A manual source is selected. Choose Automatic to show both apps.");
}

} // namespace

QString providerName(TokenUsageProvider provider)
{
    switch (provider) {
    case TokenUsageProvider::codex:
        return QStringLiteral("Codex");
    case TokenUsageProvider::claude:
        return QStringLiteral("Claude Code");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new one is not handled.
    return QString();
}

State state(const TokenUsageAppSummary& app, bool automatic, bool active, bool loading, const QDateTime& now)
{
    if (!active)
        return {QStringLiteral("Reads paused"), QStringLiteral("Local reads resume when usage is visible."), false};
    // Stands before the source check, so a failed discovery is not shown as "No local sessions".
    if (app.discoveryFailed || app.unreadableFiles > 0)
        return {QStringLiteral("Log access incomplete"),
                QStringLiteral("Some local logs could not be read. Retained totals may be incomplete."), true};
    if (!app.source) {
        // Loading wins over the manual choice in the title only: with `automatic` false the title
        // is "Finding sessions…" but the detail still speaks of the manual source.
        if (loading)
            return {QStringLiteral("Finding sessions…"), usageNoSourceDetail(app, automatic), false};
        if (automatic)
            return {QStringLiteral("No local sessions"), usageNoSourceDetail(app, true), false};
        return {QStringLiteral("Not selected"), usageNoSourceDetail(app, false), false};
    }
    const TokenUsageSnapshot& snapshot = app.snapshot;
    // A summary that is both catching up and partial gets this text, not the coverage list.
    if (snapshot.catchingUp)
        return {QStringLiteral("Reading · partial totals"),
                QStringLiteral("Reading recent session logs in small batches."), true};
    if (app.isPartial())
        return {QStringLiteral("Partial coverage"), coverage(app), true};
    if (snapshot.counterResets > 0)
        return {QStringLiteral("Counter restarted"),
                QStringLiteral("Totals reflect the latest counters after a reset; earlier usage may be missing."), true};
    // Absent counts differ from counts of zero, and are caught before the age check so that a log
    // without counters is not called old.
    if (!snapshot.counts) {
        const QString detail = QStringLiteral("This log has no supported token counters yet.");
        if (loading)
            return {QStringLiteral("Reading session…"), detail, false};
        return {QStringLiteral("No reported usage yet"), detail, false};
    }
    // The texts below spell out "5 minutes" for the 300 seconds of staleAfterSeconds; change them
    // together.
    switch (snapshot.freshness(now, staleAfterSeconds)) {
    case TokenUsageSnapshot::Freshness::unavailable:
    case TokenUsageSnapshot::Freshness::unknown:
        return {QStringLiteral("Usage time unavailable"), QStringLiteral("Totals have no reliable event timestamp."),
                true};
    case TokenUsageSnapshot::Freshness::current:
        // An unfinished line matters only while usage is current; with stale usage the result is
        // "Older usage".
        if (snapshot.partialLine)
            return {QStringLiteral("Waiting for log line"),
                    QStringLiteral("The writer has not finished the next record."), false};
        return {QStringLiteral("Recent usage"), QStringLiteral("Usage event received within the last 5 minutes."),
                false};
    case TokenUsageSnapshot::Freshness::stale:
        break;
    }
    return {QStringLiteral("Older usage"), QStringLiteral("No usage event in the last 5 minutes."), true};
}

QString coverage(const TokenUsageAppSummary& app)
{
    // Later sentences are added only when they apply. With two duplicate files and nothing else,
    // the text is this sentence, a space and "2 duplicate session files counted once."
    QStringList sentences{QStringLiteral("Recent local sessions only; not account-wide usage.")};
    if (app.discoveryLimited)
        sentences << QStringLiteral("The discovery limit was reached (up to 16 logs per app).");
    // QString::number writes plain digits, never a grouping separator.
    if (app.unverifiedFiles > 0)
        sentences << QString::number(app.unverifiedFiles) + QStringLiteral(" logs without a session ID excluded.");
    if (app.duplicateFiles > 0)
        sentences << QString::number(app.duplicateFiles) + QStringLiteral(" duplicate session files counted once.");
    if (app.snapshot.skippedLines > 0)
        sentences << QString::number(app.snapshot.skippedLines) + QStringLiteral(" unreadable records skipped.");
    if (app.snapshot.limited)
        sentences << QStringLiteral("A reader reached its message limit.");
    return sentences.join(QLatin1Char(' '));
}

} // namespace pierlane::NotchCompanionUsage
