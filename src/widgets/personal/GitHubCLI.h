#pragma once

// Fetches the contribution calendar of the account the GitHub command-line
// client `gh` is logged in to, by running `gh api graphql` as a child process
// and reading the reply it prints. The application never sees a token here.

#include "widgets/personal/ContributionCalendar.h"
#include "widgets/personal/GitHubFailure.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

namespace pierlane {

struct GitHubCLIOptions {
    // Folders searched, in order, for an executable file named "gh";
    // empty: the folders of PATH as it is when the fetch starts.
    QStringList searchPath;
    double timeout = 25;       // seconds
    int outputLimit = 1000000; // bytes
};

struct GitHubCLI {
    struct Account {
        QString login; // passed the user-name rule
        ContributionCalendar calendar;
        bool operator==(const Account&) const = default;
    };

    using Options = GitHubCLIOptions;

    using Handler = std::function<void(GitHubResult<Account>)>;

    // The arguments after the executable, exactly.
    static QStringList arguments();
    // Set on top of the sanitised environment of the child.
    static QHash<QString, QString> environmentOverrides();

    // The first absolute folder of `searchPath` holding an executable file
    // "gh", or nothing.
    static std::optional<QString> findExecutable(const QStringList& searchPath);

    // gh's standard output turned into an account: the JSON reader's failure
    // for text that is not JSON, invalidResponse for anything but an
    // error-free reply with a valid viewer login and a usable calendar.
    static std::variant<Account, GitHubFailure> decode(const QByteArray& bytes);

    // Runs gh off the calling thread and calls `handler` once on `context`'s
    // thread, unless it is cancelled (which kills gh's process group at once)
    // or `context` is destroyed first.
    static std::shared_ptr<GitHubTask> fetch(QObject* context, Handler handler, const Options& options = {});
};

} // namespace pierlane
