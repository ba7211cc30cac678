#pragma once

// The one-shot "--connect-github-cli" mode: connects the GitHub widget
// through gh, prints one line of compact JSON about the outcome and tells
// the caller how the process should end.

#include "widgets/personal/GitHubService.h"

#include <QByteArray>

#include <functional>

namespace pierlane {

struct ConnectorDiagnostics {
    struct Options {
        GitHubService::Environment environment;
        // The wait for the attempt ends here at the latest; gh's own
        // time-out normally ends it well before.
        int deadlineMs = 40000;
        // Receives the status line with its line feed; false when it could
        // not be written. None: standard output.
        std::function<bool(const QByteArray&)> write;
    };

    // Runs one attempt on the calling (main) thread with a QCoreApplication
    // present; returns 0 only when this attempt connected and the line was
    // printed, 1 otherwise (a failed attempt, the deadline, no line).
    static int connectGitHubCLI(Options options);

    // {"account","connected","contributions","days","status"} in that order,
    // compact, "/" written as "\/", followed by a line feed.
    static QByteArray statusLine(const GitHubService& service, bool connected);

    // Writes to standard output and flushes it; false when that failed.
    static bool writeStandardOutput(const QByteArray& line);
};

} // namespace pierlane
