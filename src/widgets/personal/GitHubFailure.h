#pragma once

// How a GitHub fetch failed, whichever way it went: a connector failure with
// its fixed sentence, a failure of the command-line client, or the text of
// the network layer or JSON reader, and whether the fetch was cancelled
// (which is never shown).

#include "widgets/personal/ContributionCalendar.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// The command-line client's own failures.
enum class GitHubCLIFailure {
    missing,        // no usable gh executable was found
    authentication, // gh ran but did not deliver a reply
};

QString gitHubCLIFailureDescription(GitHubCLIFailure failure);

struct GitHubFailure {
    std::optional<GitHubError> error;
    std::optional<GitHubCLIFailure> cli;
    QString message; // the network layer's or the JSON reader's own text
    bool cancelled = false;

    static GitHubFailure of(GitHubError e) { GitHubFailure f; f.error = e; return f; }
    static GitHubFailure of(GitHubCLIFailure c) { GitHubFailure f; f.cli = c; return f; }
    static GitHubFailure withMessage(const QString& text) { GitHubFailure f; f.message = text; return f; }
    static GitHubFailure cancellation() { GitHubFailure f; f.cancelled = true; return f; }

    bool operator==(const GitHubFailure&) const = default;

    // The sentence the service shows for it.
    QString description() const;
};

// A finished fetch: the value, or how it failed.
template <typename T>
struct GitHubResult {
    std::optional<T> value;
    GitHubFailure failure;

    bool succeeded() const { return value.has_value(); }
};

// A fetch in flight. Cancelling stops it at once (the connection is aborted,
// a child process group killed); a cancelled fetch delivers nothing.
class GitHubTask {
public:
    virtual ~GitHubTask() = default;
    virtual void cancel() = 0;
};

} // namespace pierlane
