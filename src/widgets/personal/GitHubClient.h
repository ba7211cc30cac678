#pragma once

// Fetches one GitHub user's contribution calendar from GitHub's GraphQL API
// with a personal access token. Every fetch is an exchange of its own over
// the HTTP transport, sends no cookies and keeps no cache or credentials,
// never follows a redirect and reads at most a fixed number of bytes of the
// reply.

#include "widgets/personal/ContributionCalendar.h"
#include "widgets/personal/GitHubFailure.h"
#include "platform/HttpTransport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

struct GitHubClientOptions {
    QUrl endpoint = QUrl(QStringLiteral("https://api.github.com/graphql"));
    int requestTimeoutMs = 20000;  // no progress for this long ends the request
    int resourceTimeoutMs = 30000; // the whole request may take no longer
    // What the fetch goes through; absent: it fails as one that reached no
    // host.
    std::shared_ptr<HttpTransport> transport;
};

struct GitHubClient {
    // The largest reply read or decoded, and the most days a calendar may hold.
    static constexpr qsizetype maximumReplyBytes = 1000000;
    static constexpr qsizetype maximumDays = 371;

    using Options = GitHubClientOptions;

    using Handler = std::function<void(GitHubResult<ContributionCalendar>)>;

    // The GraphQL query sent for a user, exactly.
    static QString query();
    // The compact JSON body {"query": ..., "variables": {"login": username}}.
    static QByteArray requestBody(const QString& username);

    // A GitHub login: 1 to 39 characters of ASCII letters, digits and inner
    // single hyphens.
    static bool validUsername(const QString& username);

    // A reply body turned into a checked calendar: nothing (invalidResponse)
    // for more than maximumReplyBytes, anything that is not the GraphQL
    // envelope with a user's calendar, a negative count or too many days.
    static std::optional<ContributionCalendar> decode(const QByteArray& bytes);

    // Starts the fetch and calls `handler` once on `context`'s thread, later
    // (never from inside this call), unless it is cancelled or `context` is
    // destroyed first. Username and token are used exactly as passed; an
    // invalid user name fails with invalidUser and sends nothing.
    static std::shared_ptr<GitHubTask> fetch(const QString& username, const QString& token, QObject* context,
                                             Handler handler, const Options& options = {});

    // The failure a finished HTTP head means, or nothing for status 200:
    // declared lengths over the cap and statuses other than 200.
    static std::optional<GitHubError> checkHead(int status, qint64 declaredLength);
};

} // namespace pierlane
