#pragma once

// One GitHub account's contribution calendar as GitHub reports it, and the
// failures of the GitHub connector with the sentence each one shows.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pierlane {

// One calendar day. The date text is kept exactly as received: it is never
// parsed or checked here.
struct ContributionDay {
    QString date;
    qint64 contributionCount = 0;

    bool operator==(const ContributionDay&) const = default;

    // {"date": text, "contributionCount": integer} as a value.
    QJsonObject toJson() const;
    // The same as compact text with "date" written first.
    QByteArray encoded() const;
    // Both keys required: "date" a string, "contributionCount" an integer.
    static std::optional<ContributionDay> fromJson(const QJsonValue& value);
};

struct ContributionCalendar {
    struct Week {
        QList<ContributionDay> contributionDays;
        bool operator==(const Week&) const = default;
    };

    // GitHub's own total for the period, taken as sent.
    qint64 totalContributions = 0;
    QList<Week> weeks;

    bool operator==(const ContributionCalendar&) const = default;

    // Every week's days one after the other, in GitHub's order; nothing is
    // sorted, merged or dropped.
    QList<ContributionDay> days() const;

    // "totalContributions" (integer) and "weeks" (array of objects holding a
    // "contributionDays" array) are required; a week may have any number of days.
    static std::optional<ContributionCalendar> fromJson(const QJsonValue& value);
};

// A string as a compact JSON value, quotes included.
QByteArray gitHubJsonString(const QString& text);

// The connector's failures. The keychain status travels with its case but is
// never part of a sentence.
struct GitHubError {
    enum class Kind { keychain, invalidUser, authentication, rateLimited, unavailable, invalidResponse };

    Kind kind = Kind::invalidResponse;
    qint32 keychainStatus = 0; // only for `keychain`

    static GitHubError keychain(qint32 status) { return {Kind::keychain, status}; }
    static GitHubError invalidUser() { return {Kind::invalidUser, 0}; }
    static GitHubError authentication() { return {Kind::authentication, 0}; }
    static GitHubError rateLimited() { return {Kind::rateLimited, 0}; }
    static GitHubError unavailable() { return {Kind::unavailable, 0}; }
    static GitHubError invalidResponse() { return {Kind::invalidResponse, 0}; }

    bool operator==(const GitHubError&) const = default;

    // The sentence shown for this failure; never empty.
    QString errorDescription() const;
};

} // namespace pierlane
